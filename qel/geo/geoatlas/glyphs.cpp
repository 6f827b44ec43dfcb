// The atlas's button glyphs and cursors, drawn from small character pictures:
// '#' outline, '.' fill, blank background.
#include <array>
#include <memory>

#include <qel/geo/geoatlas/geoatlas.h>

namespace QEL_geoatlas {

using namespace QEL_platform;

namespace {

using TArt = std::array<const char*, 20>;

// Each picture is 20 rows of 20 characters, matching the fixed 20 by 20 loop in Paint.
constexpr TArt kArrow = {
    "                    ", "    #               ", "    ##              ", "    #.#             ",
    "    #..#            ", "    #...#           ", "    #....#          ", "    #.....#         ",
    "    #......#        ", "    #.......#       ", "    #........#      ", "    #.....#####     ",
    "    #..#..#         ", "    #.# #..#        ", "    ##  #..#        ", "    #    #..#       ",
    "         #..#       ", "          ##        ", "                    ", "                    "};

// The lens is centred on (7, 7).
constexpr TArt kLens = {
    "                    ", "     #####          ", "   ##.....##        ", "  #.........#       ",
    "  #....#....#       ", " #.....#.....#      ", " #.....#.....#      ", " #..#######..#      ",
    " #.....#.....#      ", " #.....#.....#      ", "  #....#....#       ", "  #.........#       ",
    "   ##.....###       ", "     ##### ###      ", "            ###     ", "             ###    ",
    "              ###   ", "               ##   ", "                    ", "                    "};

// The finger tip is at (0, 0).
constexpr TArt kHand = {
    "##                  ", "#.#                 ", "#..#                ", " #..#               ",
    "  #..#              ", "   #..#  ##         ", "    #..##..#        ", "    #.#..#..##      ",
    "   #...#..#..##     ", "  #.........#..#    ", "  #............#    ", "   #...........#    ",
    "    #..........#    ", "     #.........#    ", "      #.......#     ", "       #.....#      ",
    "        #####       ", "                    ", "                    ", "                    "};

// Copies a picture onto B shifted by (Dx, Dy): '#' becomes Line and any other non-blank character
// becomes Fill. Blanks leave the pixel as it was, so the background shows through.
void Paint(TBitmap& B, const TArt& Art, int32_t Dx, int32_t Dy, TColor Line, TColor Fill) {
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      const char c = Art[static_cast<size_t>(y)][x];
      if (c != ' ') B.SetPixel(x + Dx, y + Dy, c == '#' ? Line : Fill);
    }
}

// The normal glyph on the left, the greyed one on the right.
void DrawGlyph(TBitmap& b, const TArt& Art, TColor Fill) {
  b.SetPixelFormat(pf8bit);
  b.SetSize(40, 20);
  b.Canvas().Brush().SetColor(ColorToRGB(clBtnFace));
  b.Canvas().FillRect({0, 0, 40, 20});
  Paint(b, Art, 0, 0, 0x000000, Fill);
  // The greyed copy fills with the face colour itself, so only its grey outline stands out against
  // the background.
  Paint(b, Art, 20, 0, 0x808080, ColorToRGB(clBtnFace));
}

// Draws the picture into a 32 by 32 one-bit bitmap with a black outline and white fill, and pairs
// it with the hotspot.
TCursorImage Cursor(const TArt& Art, int32_t Dx, int32_t Dy, int32_t HotX, int32_t HotY) {
  auto b = std::make_shared<TBitmap>(32, 32, pf1bit);
  Paint(*b, Art, Dx, Dy, 0x000000, 0xFFFFFF);
  return {b, HotX, HotY};
}

}  // namespace

void MakePointerGlyph(TBitmap& Glyph) { DrawGlyph(Glyph, kArrow, 0xFFFFFF); }
void MakeZoomGlyph(TBitmap& Glyph) { DrawGlyph(Glyph, kLens, 0xFFFF00); }
// Shifting the lens by (-1, -1) moves its centre from (7, 7) to (6, 6), the hotspot. Row 0 and
// column 0 of the lens picture are blank, so no pixel lands at -1.
TCursorImage MakeZoomCursor() { return Cursor(kLens, -1, -1, 6, 6); }
// Drawn unshifted, so the finger tip at (0, 0) is the hotspot.
TCursorImage MakeHandCursor() { return Cursor(kHand, 0, 0, 0, 0); }

}  // namespace QEL_geoatlas
