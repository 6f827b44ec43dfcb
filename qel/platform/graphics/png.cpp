// Portable Network Graphics through libpng's simplified interface.

#include <png.h>

#include <cstring>

#include <qel/platform/graphics/graphics.h>
#include <qel/platform/streams/atomicfile.h>

namespace QEL_platform {

void SavePNGToFile(const TBitmap& Bitmap, const std::string& FileName) {
  if (Bitmap.Empty()) throw EInvalidGraphic("Cannot save an empty bitmap as PNG: " + FileName);
  png_image image;
  // The simplified interface needs the struct zeroed and its version set before any call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(Bitmap.Width());
  image.height = static_cast<png_uint_32>(Bitmap.Height());
  image.format = PNG_FORMAT_RGB;
  // Packed rows of 3 bytes per pixel, which the row stride of 0 passed below stands for.
  std::vector<uint8_t> rgb(static_cast<size_t>(Bitmap.Width()) * Bitmap.Height() * 3);
  uint8_t* p = rgb.data();
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    const uint32_t* row = Bitmap.ScanLine(y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      *p++ = uint8_t(GetRValue(row[x]));
      *p++ = uint8_t(GetGValue(row[x]));
      *p++ = uint8_t(GetBValue(row[x]));
    }
  }
  // Encoded in memory first: the library's own file writer removes its
  // output path when it fails, whatever that path was.
  png_alloc_size_t size = 0;
  // The first call only measures the encoded size so the string can be allocated once; the second
  // writes into it and stores the real size, which resize then applies.
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphic("Cannot write PNG file " + FileName + ": " + image.message);
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphic("Cannot write PNG file " + FileName + ": " + image.message);
  bytes.resize(size);
  WriteFileAtomically(FileName, bytes);
}

void LoadPNGFromFile(TBitmap& Bitmap, const std::string& FileName) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, FileName.c_str()))
    throw EInvalidGraphic("Cannot read PNG file " + FileName + ": " + image.message);
  // Checked from the header before PNG_IMAGE_SIZE sizes the pixel buffer; a zero width or height
  // is refused here too.
  if (int64_t(image.width) * image.height > TBitmap::MaxPixels || image.width == 0 || image.height == 0) {
    png_image_free(&image);
    throw EInvalidGraphic("PNG file " + FileName + " has too many pixels");
  }
  // Whatever the stored format, libpng converts to 8-bit RGB, so the buffer holds width times
  // height times 3 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    throw EInvalidGraphic("Cannot read PNG file " + FileName + ": " + image.message);
  }
  std::vector<uint32_t> px(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < px.size(); ++i) px[i] = RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  // Bitmap changes only after the whole file has been read.
  Bitmap.SetPixels(int32_t(image.width), int32_t(image.height), pf24bit, std::move(px));
}

}  // namespace QEL_platform
