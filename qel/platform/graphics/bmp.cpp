// Windows bitmap files. The reader checks every size and offset against the
// data before it touches pixels, so a damaged file raises EInvalidGraphic
// and never reads out of bounds; a header whose pixel count exceeds
// TBitmap::MaxPixels is refused before anything is allocated.

#include <cctype>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <qel/platform/graphics/graphics.h>
#include <qel/platform/graphics/jpeg.h>
#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/streams/streams.h>

namespace QEL_platform {

// The default limit of 256 Mi pixels applies to decoding. The decoder checks the header's width
// times height against it before allocating.
int64_t TBitmap::MaxPixels = 256ll * 1024 * 1024;

// Pictures saved under a .jpg name get the JPEG image class's default quality.
constexpr int kJPEGQuality = 90;

namespace {

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

[[noreturn]] void Bad(const std::string& why) { throw EInvalidGraphic("Bitmap image is not valid: " + why); }

// Extracts the channel selected by mask and scales it to 0..255.
uint32_t Channel(uint32_t v, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  uint32_t m = mask >> shift;
  uint32_t x = (v & mask) >> shift;
  return static_cast<uint32_t>((uint64_t(x) * 255 + m / 2) / m);
}

// The result of decoding before it is handed to the bitmap: one 0x00BBGGRR colour per pixel, top
// row first, plus the palette for indexed formats.
struct Decoded {
  int32_t width = 0, height = 0;
  TPixelFormat format = pf24bit;
  std::vector<uint32_t> pixels;
  std::vector<TColor> palette;
};

Decoded DecodeBMP(const std::vector<uint8_t>& d) {
  const size_t n = d.size();
  // Twenty-six bytes cover the file header and every field that the smallest (core) header is read
  // from.
  if (n < 26 || d[0] != 'B' || d[1] != 'M') Bad("no bitmap signature");
  uint32_t off_bits = U32(&d[10]);
  uint32_t hsize = U32(&d[14]);
  // The sum is taken in 64 bits so that a huge header size cannot wrap around. For the 40-byte
  // header, this check also guarantees that offsets 18 to 49 can be read.
  if (hsize < 12 || 14 + uint64_t(hsize) > n) Bad("header truncated");
  int64_t w, h;
  uint32_t bpp, compression = 0, clr_used = 0;
  // Headers shorter than 40 bytes are the old core form, with 16-bit unsigned sizes and no
  // compression or colour-count fields.
  bool core = hsize < 40;
  if (core) {
    w = U16(&d[18]);
    h = U16(&d[20]);
    bpp = U16(&d[24]);
  } else {
    w = I32(&d[18]);
    h = I32(&d[22]);
    bpp = U16(&d[28]);
    compression = U32(&d[30]);
    clr_used = U32(&d[46]);
  }
  // A negative height marks rows stored top first. The usual layout stores the bottom row first.
  bool top_down = h < 0;
  if (top_down) h = -h;
  if (w <= 0 || h <= 0) Bad("empty or negative size");
  if (w * h > TBitmap::MaxPixels) Bad("too many pixels");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Bad("unsupported depth");
  uint32_t masks[3] = {0, 0, 0};
  if (compression == 3 || compression == 6) {
    if (bpp != 16 && bpp != 32) Bad("bit fields need 16 or 32 bits");
    size_t at = 14 + 40;
    if (hsize >= 52) at = 14 + 40;  // masks inside the extended header
    if (at + 12 > n) Bad("masks truncated");
    for (int i = 0; i < 3; ++i) masks[i] = U32(&d[at + 4 * i]);
  } else if (compression != 0) {
    Bad("compressed bitmaps are not supported");
  } else if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }

  Decoded out;
  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(h);
  if (bpp <= 8) {
    // A zero colour count means the full 2^bpp entries. A larger count is clamped to 2^bpp, for
    // example 256 for 8 bits.
    uint64_t entries = clr_used ? clr_used : (1u << bpp);
    if (entries > (1u << bpp)) entries = 1u << bpp;
    size_t entry_size = core ? 3 : 4;
    size_t at = 14 + hsize + (compression == 3 ? 12 : 0);
    if (at + entries * entry_size > n) Bad("palette truncated");
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* p = &d[at + i * entry_size];
      out.palette.push_back(RGB(p[2], p[1], p[0]));
    }
    out.format = bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : pf8bit;
  } else if (bpp == 16) {
    // Only the 5-5-5 layout keeps its 15-bit format. Any other 16-bit mask set is stored as 24-bit
    // colour.
    bool five55 = masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
    out.format = five55 ? pf15bit : pf24bit;
  } else {
    out.format = bpp == 24 ? pf24bit : pf32bit;
  }

  // Rows are padded to a multiple of 4 bytes. Three 24-bit pixels need 9 bytes and occupy 12; ten
  // 1-bit pixels occupy 4.
  uint64_t row_size = ((uint64_t(w) * bpp + 31) / 32) * 4;
  // off_bits is checked against n first, so n - off_bits cannot wrap around.
  if (off_bits > n || row_size * uint64_t(h) > n - off_bits) Bad("pixel data truncated");
  out.pixels.resize(static_cast<size_t>(w * h));
  for (int64_t y = 0; y < h; ++y) {
    // Bottom-up files are read from the last stored row. With h = 2, output row 0 comes from
    // stored row 1.
    const uint8_t* row = &d[off_bits + row_size * static_cast<uint64_t>(top_down ? y : h - 1 - y)];
    uint32_t* dst = &out.pixels[static_cast<size_t>(y * w)];
    for (int64_t x = 0; x < w; ++x) {
      uint32_t c;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          uint32_t per_byte = 8 / bpp;
          uint32_t byte = row[x / per_byte];
          // The leftmost pixel sits in the highest bits. At 4 bits, pixel 2 is the high nibble of
          // byte 1 and pixel 3 is its low nibble.
          uint32_t shift = (per_byte - 1 - x % per_byte) * bpp;
          uint32_t idx = (byte >> shift) & ((1u << bpp) - 1);
          // An index past the palette's end becomes colour 0 instead of reading outside the
          // palette.
          c = idx < out.palette.size() ? out.palette[idx] : 0;
          break;
        }
        case 16: {
          uint32_t v = U16(row + 2 * x);
          c = RGB(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
          // Keeps the top five bits of each channel, the precision a 5-5-5 pixel can hold.
          if (out.format == pf15bit) c &= 0xF8F8F8;
          break;
        }
        case 24: c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: {
          uint32_t v = U32(row + 4 * x);
          c = RGB(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
        }
      }
      dst[x] = c;
    }
  }
  return out;
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

std::vector<uint8_t> EncodeBMP(const TBitmap& b) {
  uint32_t bpp;
  switch (b.PixelFormat()) {
    case pf1bit: bpp = 1; break;
    case pf4bit: bpp = 4; break;
    case pf8bit: bpp = 8; break;
    case pf15bit: bpp = 16; break;
    case pf24bit: bpp = 24; break;
    default: bpp = 32;
  }
  const std::vector<TColor>& pal = b.Palette();
  // Only indexed formats write a palette, and its size is the bitmap's own palette size.
  uint32_t entries = bpp <= 8 ? static_cast<uint32_t>(pal.size()) : 0;
  uint64_t w = b.Width(), h = b.Height();
  uint64_t row_size = ((w * bpp + 31) / 32) * 4;
  // The 14-byte file header, the 40-byte info header and 4 bytes per palette entry come before the
  // pixels.
  uint64_t off = 14 + 40 + 4ull * entries;
  uint64_t total = off + row_size * h;
  // Every size in the file header is a 32-bit field, so larger files are refused.
  if (total > std::numeric_limits<uint32_t>::max()) throw EInvalidGraphic("Bitmap too large to save");
  std::vector<uint8_t> v;
  v.reserve(total);
  v.push_back('B');
  v.push_back('M');
  Put32(v, uint32_t(total));
  Put32(v, 0);
  Put32(v, uint32_t(off));
  Put32(v, 40);
  Put32(v, uint32_t(w));
  Put32(v, uint32_t(h));
  Put16(v, 1);
  Put16(v, bpp);
  Put32(v, 0);
  Put32(v, uint32_t(row_size * h));
  Put32(v, 3780);  // 96 pixels per inch
  Put32(v, 3780);
  Put32(v, entries);
  Put32(v, 0);
  // Maps each palette colour to its index. emplace keeps the first index when a colour appears
  // more than once.
  std::unordered_map<TColor, uint32_t> index;
  for (uint32_t i = 0; i < entries; ++i) {
    TColor c = pal[i];
    v.push_back(uint8_t(GetBValue(c)));
    v.push_back(uint8_t(GetGValue(c)));
    v.push_back(uint8_t(GetRValue(c)));
    v.push_back(0);
    index.emplace(c, i);
  }
  std::vector<uint8_t> row(row_size);
  for (uint64_t yy = 0; yy < h; ++yy) {
    // Rows are written bottom first, matching the positive height stored in the header.
    const uint32_t* src = b.ScanLine(int32_t(h - 1 - yy));
    std::fill(row.begin(), row.end(), 0);
    for (uint64_t x = 0; x < w; ++x) {
      // Drops the top byte, so only the 24 colour bits reach the encoder.
      TColor c = src[x] & 0xFFFFFF;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          auto it = index.find(b.Reduce(c));
          // The colour is passed through the bitmap's Reduce before the lookup. A colour with no
          // palette entry is written as index 0.
          uint32_t idx = it == index.end() ? 0 : it->second;
          uint32_t per_byte = 8 / bpp;
          row[x / per_byte] |= uint8_t(idx << ((per_byte - 1 - x % per_byte) * bpp));
          break;
        }
        case 16: {
          // Keeps the top five bits of each channel in the 5-5-5 layout that the decoder assumes
          // for uncompressed 16-bit files.
          uint32_t p = (GetRValue(c) >> 3) << 10 | (GetGValue(c) >> 3) << 5 | (GetBValue(c) >> 3);
          row[2 * x] = uint8_t(p);
          row[2 * x + 1] = uint8_t(p >> 8);
          break;
        }
        case 24:
          row[3 * x] = uint8_t(GetBValue(c));
          row[3 * x + 1] = uint8_t(GetGValue(c));
          row[3 * x + 2] = uint8_t(GetRValue(c));
          break;
        default:
          row[4 * x] = uint8_t(GetBValue(c));
          row[4 * x + 1] = uint8_t(GetGValue(c));
          row[4 * x + 2] = uint8_t(GetRValue(c));
          row[4 * x + 3] = 0;
      }
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

std::vector<uint8_t> ReadRest(TStream& s) {
  // Reads from the stream's current position to its end. An empty or overrun stream gives no
  // bytes, which DecodeBMP rejects as having no signature.
  int64_t size = s.Size() - s.Position();
  std::vector<uint8_t> d(size > 0 ? static_cast<size_t>(size) : 0);
  if (!d.empty()) s.ReadBuffer(d.data(), static_cast<int64_t>(d.size()));
  return d;
}

}  // namespace

void TBitmap::LoadFromStream(TStream& Stream) {
  // The whole file is decoded before SetPixels runs, so a file that fails to decode leaves the
  // bitmap unchanged.
  Decoded r = DecodeBMP(ReadRest(Stream));
  SetPixels(r.width, r.height, r.format, std::move(r.pixels), std::move(r.palette));
}

void TBitmap::SaveToStream(TStream& Stream) const {
  std::vector<uint8_t> v = EncodeBMP(*this);
  Stream.WriteBuffer(v.data(), static_cast<int64_t>(v.size()));
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(f);
}

void TBitmap::SaveToFile(const std::string& FileName) const {
  // Looking for the last dot or slash keeps a dot in a directory name from counting as an
  // extension. "dir.v2/photo" has no extension and is refused.
  const size_t dot = FileName.find_last_of("./");
  std::string ext = dot == std::string::npos || FileName[dot] != '.' ? std::string() : FileName.substr(dot + 1);
  // The extension is lowercased, so "X.PNG" and "x.png" choose the same encoder.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") {
    SavePNGToFile(*this, FileName);
  } else if (ext == "jpg" || ext == "jpeg") {
    std::vector<uint8_t> v = EncodeJPEG(*this, kJPEGQuality);
    WriteFileAtomically(FileName, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
  } else if (ext == "bmp") {
    std::vector<uint8_t> v = EncodeBMP(*this);
    WriteFileAtomically(FileName, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
  } else {
    // Writing a bitmap under a name that promises another format would
    // leave a file no viewer reads as what its name says.
    throw EInvalidGraphic("TBitmap.SaveToFile: unknown picture format of \"" + FileName +
                          "\" (use .bmp, .png, .jpg or .jpeg)");
  }
}

}  // namespace QEL_platform
