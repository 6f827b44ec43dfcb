/*
 * Decodes and encodes JPEG data in memory with libjpeg, turning its longjmp-based errors into
 * exceptions. DecodeJPEG and EncodeJPEG call Decode and Encode, which point libjpeg at
 * ErrorManager so a fatal error jumps back to their setjmp point and comes out as a message
 * string; a non-empty string becomes EInvalidGraphic. Working buffers live in the caller-owned
 * DecodeOut and EncodeOut, and the progress callback reaches the row loops as a void pointer.
 */
#include <qel/platform/graphics/jpeg.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

namespace QEL_platform {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoder's setjmp point with the message saved. The
// functions that use it hold no C++ objects with destructors between setjmp
// and the calls that may jump, so nothing is skipped.
struct ErrorManager {
  // Must stay the first member: libjpeg only knows cinfo->err, a pointer to this field, and
  // OnError casts that pointer back to the whole ErrorManager.
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

// A premature end of the data is only a warning to libjpeg, which then pads
// the picture with grey; here it is an error like any other damage.
void OnMessage(j_common_ptr cinfo, int level) {
  // A negative level is a warning; every other warning and all trace messages are dropped, since
  // this replaces libjpeg's default printer.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

// Kept by the caller rather than inside Decode, so the vectors are destroyed normally even when a
// libjpeg error jumps out of Decode.
struct DecodeOut {
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> row;
  int32_t width = 0;
  int32_t height = 0;
};

using ProgressFn = void (*)(void* ctx, int percent);

// Returns an empty string on success, else the reason of the failure.
std::string Decode(const uint8_t* data, size_t size, int64_t max_pixels, DecodeOut* out, ProgressFn progress,
                   void* ctx) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.message[0] = 0;
  // Reached a second time only through longjmp; an empty message, as after the zero-size jump
  // below, is reported as damaged data.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err.message[0] ? err.message : "damaged data";
  }
  jpeg_create_decompress(&cinfo);
  if (size == 0) longjmp(err.jump, 1);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  int64_t w = cinfo.image_width, h = cinfo.image_height;
  if (w <= 0 || h <= 0 || w * h > max_pixels) {
    jpeg_destroy_decompress(&cinfo);
    return "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
  }
  // Asks libjpeg for RGB output; the one-component branch below copies a grey value into all three
  // channels.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int32_t>(w);
  out->height = static_cast<int32_t>(h);
  out->pixels.resize(static_cast<size_t>(w * h));
  out->row.resize(static_cast<size_t>(w) * cinfo.output_components);
  int last = -1;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {out->row.data()};
    JDIMENSION y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, rows, 1);
    uint32_t* dst = out->pixels.data() + static_cast<size_t>(y) * w;
    const uint8_t* src = out->row.data();
    if (cinfo.output_components == 3) {
      for (int64_t x = 0; x < w; ++x) dst[x] = RGB(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
    } else {
      for (int64_t x = 0; x < w; ++x) dst[x] = RGB(src[x], src[x], src[x]);
    }
    int percent = static_cast<int>(int64_t(y + 1) * 100 / h);
    // Reported only when the percentage changes to a multiple of ten: a 3-row picture gives 33, 66
    // and 100, so only 100 is heard.
    if (progress && percent != last && percent % 10 == 0) progress(ctx, percent);
    last = percent;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return "";
}

// buffer is allocated by libjpeg through jpeg_mem_dest; EncodeJPEG frees it whether or not
// encoding failed.
struct EncodeOut {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row;
};

std::string Encode(const TBitmap& b, int quality, EncodeOut* out, ProgressFn progress, void* ctx) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.message[0] = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return err.message;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out->buffer, &out->size);
  cinfo.image_width = static_cast<JDIMENSION>(b.Width());
  cinfo.image_height = static_cast<JDIMENSION>(b.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Clamped into libjpeg's 1..100 range: 0 becomes 1, 150 becomes 100.
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  out->row.resize(static_cast<size_t>(b.Width()) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = b.ScanLine(static_cast<int32_t>(cinfo.next_scanline));
    for (int32_t x = 0; x < b.Width(); ++x) {
      out->row[3 * x] = uint8_t(GetRValue(src[x]));
      out->row[3 * x + 1] = uint8_t(GetGValue(src[x]));
      out->row[3 * x + 2] = uint8_t(GetBValue(src[x]));
    }
    JSAMPROW rows[1] = {out->row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
    // Reported every 64 rows after the write: for 200 rows that is 32, 64 and 96 percent, with
    // nothing at the end.
    if (progress && cinfo.next_scanline % 64 == 0)
      progress(ctx, static_cast<int>(int64_t(cinfo.next_scanline) * 100 / b.Height()));
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return "";
}

// ctx is always the address of a non-empty TJPEGProgress passed by DecodeJPEG or EncodeJPEG.
void CallProgress(void* ctx, int percent) { (*static_cast<const TJPEGProgress*>(ctx))(percent); }

}  // namespace

void DecodeJPEG(const uint8_t* Data, size_t Size, int64_t MaxPixels, TBitmap& Bitmap, const TJPEGProgress& Progress) {
  DecodeOut out;
  std::string error = Decode(Data, Size, MaxPixels, &out, Progress ? CallProgress : nullptr,
                             const_cast<TJPEGProgress*>(&Progress));
  if (!error.empty()) throw EInvalidGraphic("JPEG error: " + error);
  // Bitmap is touched only here, after a successful decode, so a failure leaves it as it was.
  Bitmap.SetPixels(out.width, out.height, pf24bit, std::move(out.pixels));
}

std::vector<uint8_t> EncodeJPEG(const TBitmap& Bitmap, int Quality, const TJPEGProgress& Progress) {
  if (Bitmap.Empty()) throw EInvalidGraphic("JPEG error: cannot save an empty image");
  EncodeOut out;
  std::string error = Encode(Bitmap, Quality, &out, Progress ? CallProgress : nullptr,
                             const_cast<TJPEGProgress*>(&Progress));
  std::vector<uint8_t> data;
  if (error.empty()) data.assign(out.buffer, out.buffer + out.size);
  // Freed on both paths, before the throw, since libjpeg may have allocated it even when encoding
  // failed.
  free(out.buffer);
  if (!error.empty()) throw EInvalidGraphic("JPEG error: " + error);
  return data;
}

}  // namespace QEL_platform
