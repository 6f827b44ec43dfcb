// Text on canvases, rendered with FreeType, and the screen object.
//
// Faces are loaded once per file and kept for the life of the process.
// Metrics follow the classic text cell: its height is the face's ascender
// plus descender at the pixel size, its top-left corner is the reference
// point of TextOut, and widths are the sum of the hinted advances.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <sys/stat.h>

#include <qel/platform/graphics/graphics.h>
#include <qel/platform/graphics/screen.h>

namespace QEL_platform {

namespace {

// Values index the rows of the font file table in FontFileFor, in this order.
enum Family { kSans, kMono, kSerif };

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct FaceName {
  const char* name;
  Family family;
};

// Face names that exist on the system directly, then the names of the other
// platform that applications ask for, with the family that stands in.
constexpr std::array<FaceName, 27> kFaceNames = {{
    {"DejaVu Sans", kSans},       {"DejaVu Sans Mono", kMono},   {"DejaVu Serif", kSerif},
    {"MS Sans Serif", kSans},     {"Arial", kSans},              {"Helvetica", kSans},
    {"Tahoma", kSans},            {"Verdana", kSans},            {"Segoe UI", kSans},
    {"MS Shell Dlg", kSans},      {"MS Shell Dlg 2", kSans},     {"System", kSans},
    {"Small Fonts", kSans},       {"Calibri", kSans},            {"Trebuchet MS", kSans},
    {"Sans Serif", kSans},        {"Courier New", kMono},        {"Courier", kMono},
    {"Consolas", kMono},          {"Lucida Console", kMono},     {"Fixedsys", kMono},
    {"Terminal", kMono},          {"Times New Roman", kSerif},   {"Times", kSerif},
    {"Georgia", kSerif},          {"Book Antiqua", kSerif},      {"MS Serif", kSerif},
}};

// Case-insensitive linear search, so "arial" finds Arial and gives kSans; null for a name not in
// the table.
const FaceName* FindFace(const std::string& name) {
  std::string l = Lower(name);
  for (const FaceName& f : kFaceNames)
    if (Lower(f.name) == l) return &f;
  return nullptr;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns the path in the first listed directory that holds the file as a regular file, or an
// empty string.
std::string FindFontFile(const std::string& file) {
  static const char* kDirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                "/usr/share/fonts/TTF/", "/usr/local/share/fonts/"};
  for (const char* d : kDirs) {
    std::string p = std::string(d) + file;
    if (FileExists(p)) return p;
  }
  return "";
}

FT_Library Library() {
  // Initialised once, on first use; if that fails every later call gets null without retrying.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

FT_Face Face(const std::string& file) {
  static std::map<std::string, FT_Face> faces;
  auto it = faces.find(file);
  if (it != faces.end()) return it->second;
  FT_Face face = nullptr;
  if (Library() == nullptr || file.empty() || FT_New_Face(Library(), file.c_str(), 0, &face) != 0)
    face = nullptr;
  // Failures are cached as null too, so a missing or unreadable file is tried only once.
  faces[file] = face;
  return face;
}

// The face of a font at its pixel size, or null when no font file exists.
FT_Face SizedFace(const TFont& font) {
  // Faces are shared across fonts, so the size must be set on each use before metrics or glyphs
  // are read; a height below 1 is treated as 1.
  FT_Face face = Face(FontFileFor(font.Name(), font.Style()));
  if (!face) return nullptr;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(font.Height(), 1)));
  return face;
}

FT_Int32 LoadFlags(const TFont& font) {
  // Aliased fonts get 1-bit monochrome glyphs; others keep FreeType's default anti-aliased
  // loading.
  return font.Quality() == fqAliased ? FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME : FT_LOAD_DEFAULT;
}

struct CellMetrics {
  int32_t ascent = 0;
  int32_t descent = 0;
};

CellMetrics Metrics(FT_Face face) {
  CellMetrics m;
  // 26.6 fixed-point values rounded up to whole pixels: an ascender of 760 (11.875 px) gives (760
  // + 63) >> 6 = 12; the descender is negative, hence the negation.
  m.ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
  m.descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
  return m;
}

}  // namespace

std::string FontFileFor(const std::string& Name, TFontStyles Style) {
  const FaceName* f = FindFace(Name);
  Family family = f ? f->family : kSans;
  bool bold = Style.Contains(fsBold), italic = Style.Contains(fsItalic);
  static const char* kFiles[3][4] = {
      {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
      {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
       "DejaVuSansMono-BoldOblique.ttf"},
      {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"}};
  // Column index: regular 0, bold 1, italic 2, bold italic 3; an unknown name uses the sans row.
  std::string path = FindFontFile(kFiles[family][(bold ? 1 : 0) + (italic ? 2 : 0)]);
  // Falls back to the family's regular file, then to DejaVuSans.ttf; the result is empty only when
  // none of these is found.
  if (path.empty()) path = FindFontFile(kFiles[family][0]);
  if (path.empty()) path = FindFontFile(kFiles[kSans][0]);
  return path;
}

bool FontIsInstalled(const std::string& Name) {
  // True only for names in the face table, and then as soon as any file, even a fallback, exists.
  return FindFace(Name) != nullptr && !FontFileFor(Name, {}).empty();
}

bool FontFileIsTrueType(const std::string& Name) {
  if (!FontIsInstalled(Name)) return false;
  FT_Face face = Face(FontFileFor(Name, {}));
  return face && FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && FT_Get_Sfnt_Table(face, FT_SFNT_HEAD) != nullptr;
}

// ---------------------------------------------------------------------------

TScreen::TScreen() = default;

const TStringList& TScreen::Fonts() {
  if (!fonts_) {
    fonts_ = std::make_unique<TStringList>();
    for (const FaceName& f : kFaceNames)
      if (FontIsInstalled(f.name)) fonts_->Add(f.name);
    fonts_->Sort();
  }
  return *fonts_;
}

TCursorImage TScreen::Cursor(TCursor Index) const {
  auto it = cursors_.find(Index);
  return it == cursors_.end() ? TCursorImage{} : it->second;
}

void TScreen::SetCursor(TCursor Index, const TCursorImage& Image) { cursors_[Index] = Image; }

// Every index of 0 or below counts as present, since those are the built-in shapes; a positive one
// only once registered.
bool TScreen::HasCursor(TCursor Index) const { return Index <= 0 || cursors_.count(Index) != 0; }

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

// ---------------------------------------------------------------------------

int32_t TCanvas::TextWidth(const std::string& Text) { return TextExtent(Text).X; }

int32_t TCanvas::TextHeight(const std::string& Text) { return TextExtent(Text).Y; }

TPoint TCanvas::TextExtent(const std::string& Text) {
  FT_Face face = SizedFace(font_);
  if (!face) return {0, 0};
  FT_Set_Transform(face, nullptr, nullptr);
  CellMetrics m = Metrics(face);
  int64_t width = 0;
  for (unsigned char ch : Text) {
    // Each byte is looked up as its own character code; a byte whose glyph fails to load adds no
    // width.
    if (FT_Load_Char(face, ch, LoadFlags(font_)) != 0) continue;
    width += face->glyph->advance.x;
  }
  // Advances sum in 26.6 units and round to the nearest pixel; the height is the same for any
  // text, including an empty one.
  return {static_cast<int32_t>((width + 32) >> 6), m.ascent + m.descent};
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  FT_Face face = SizedFace(font_);
  if (!face) return;
  CellMetrics m = Metrics(face);
  double angle = font_.Orientation() / 10.0 * M_PI / 180.0;
  double c = std::cos(angle), s = std::sin(angle);
  // Orientation is in tenths of a degree; at multiples of 3600 sin is only close to zero, so exact
  // values are forced to keep the unrotated paths below.
  if (font_.Orientation() % 3600 == 0) c = 1, s = 0;
  TPoint extent = TextExtent(Text);

  // Corners of the text cell, turned about the reference point.
  auto turn = [&](double dx, double dy) {
    // Rotates the offset counterclockwise on screen: at orientation 900, c = 0 and s = 1, so
    // turn(extent.X, 0) is (X, Y - extent.X) and the text runs upward.
    return TPoint{static_cast<int32_t>(std::lround(X + dx * c + dy * s)),
                  static_cast<int32_t>(std::lround(Y - dx * s + dy * c))};
  };
  if (brush_.Style() == bsSolid) {
    if (s == 0) {
      FillRect(Rect(X, Y, X + extent.X, Y + extent.Y));
    } else {
      TPenStyle ps = pen_.Style();
      TPenMode pm = pen_.Mode();
      pen_.SetStyle(psClear);
      pen_.SetMode(pmCopy);
      Polygon({turn(0, 0), turn(extent.X, 0), turn(extent.X, extent.Y), turn(0, extent.Y)});
      pen_.SetStyle(ps);
      pen_.SetMode(pm);
    }
  }

  TColor rgb = ColorToRGB(font_.Color());
  FT_Matrix matrix;
  // FreeType's 16.16 matrix with y pointing up, rotating glyphs by the same angle as turn.
  matrix.xx = static_cast<FT_Fixed>(std::lround(c * 0x10000));
  matrix.xy = static_cast<FT_Fixed>(std::lround(-s * 0x10000));
  matrix.yx = static_cast<FT_Fixed>(std::lround(s * 0x10000));
  matrix.yy = static_cast<FT_Fixed>(std::lround(c * 0x10000));
  FT_Set_Transform(face, s == 0 ? nullptr : &matrix, nullptr);
  // Pen on the baseline, in pixels (y down).
  double px = X + m.ascent * s, py = Y + m.ascent * c;
  for (unsigned char ch : Text) {
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | LoadFlags(font_)) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    int32_t ox = static_cast<int32_t>(std::lround(px)) + g->bitmap_left;
    int32_t oy = static_cast<int32_t>(std::lround(py)) - g->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
      const unsigned char* line = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      uint32_t* dst = owner_->ScanLine(oy + static_cast<int32_t>(row));
      // A null row is skipped, as are columns outside the bitmap's width.
      if (!dst) continue;
      for (unsigned col = 0; col < bm.width; ++col) {
        int32_t x = ox + static_cast<int32_t>(col);
        if (x < 0 || x >= owner_->Width()) continue;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          if (line[col >> 3] & (0x80 >> (col & 7))) dst[x] = owner_->Reduce(rgb);
        } else {
          unsigned a = line[col];
          if (a == 0) continue;
          TColor d = dst[x];
          // Blends by coverage with rounding: a = 128 from 255 to 0 gives (255 * 127 + 127) / 255
          // = 127.
          auto mix = [a](uint32_t from, uint32_t to) { return (from * (255 - a) + to * a + 127) / 255; };
          dst[x] = owner_->Reduce(RGB(mix(GetRValue(d), GetRValue(rgb)), mix(GetGValue(d), GetGValue(rgb)),
                                      mix(GetBValue(d), GetBValue(rgb))));
        }
      }
    }
    px += g->advance.x / 64.0;
    py -= g->advance.y / 64.0;
  }
  // Restores the unrotated state so the next use of the shared face is not turned.
  FT_Set_Transform(face, nullptr, nullptr);

  // Underline and strike-out: bands parallel to the baseline.
  auto band = [&](double offset, double thickness) {
    int32_t t = std::max<int32_t>(1, static_cast<int32_t>(std::lround(thickness)));
    for (int32_t k = 0; k < t; ++k) {
      double dy = m.ascent + offset + k;
      TPoint a = turn(0, dy), b = turn(extent.X, dy);
      TPenMode keep = pen_.Mode();
      // Drawn pixel by pixel in the font colour, whatever the pen says.
      int64_t n = std::max(std::abs(int64_t(b.X) - a.X), std::abs(int64_t(b.Y) - a.Y));
      // One pixel per step along the longer axis; the end point b itself is not plotted.
      for (int64_t i = 0; i < n; ++i) {
        int32_t x = a.X + static_cast<int32_t>(std::lround(double(b.X - a.X) * i / n));
        int32_t y = a.Y + static_cast<int32_t>(std::lround(double(b.Y - a.Y) * i / n));
        PlotPixel(x, y, rgb, pmCopy);
      }
      (void)keep;
    }
  };
  double scale = face->size->metrics.y_ppem / static_cast<double>(face->units_per_EM);
  double thick = std::max(1.0, face->underline_thickness * scale);
  // Offset below the baseline, at least 1: position -100, thickness 50, 2048 units and 16 ppem
  // give a thickness of 1 and an offset of max(1, 0.28) = 1.
  if (font_.Style().Contains(fsUnderline)) band(std::max(1.0, -face->underline_position * scale - thick / 2), thick);
  // Strike-out sits 30% of the ascent above the baseline: ascent 12 gives an offset of -4.
  if (font_.Style().Contains(fsStrikeOut)) band(-std::round(m.ascent * 0.3), thick);

  // The top-right corner of the cell, where following text continues.
  pen_pos_ = turn(extent.X, 0);
}

}  // namespace QEL_platform
