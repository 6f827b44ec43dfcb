/*
 * Checks the colour conversions, tables and TColorArray against hand-worked values and a reference
 * grid from Python's colorsys. The colour-file cases write temporary files byte for byte, so the
 * CR LF line ends are exact. They check that every refused load returns false, reports its line
 * and cause, and leaves the array unchanged.
 */
#include <qel/base/qelcolors/qelcolors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <qel/platform/system/system.h>
#include <qel/platform/textfile/textfile_testing.h>

using namespace QEL_qelcolors;

namespace {

// Builds a scratch path under TMPDIR, or /tmp when it is unset, with a prefix that keeps these
// files apart from others.
std::string Tmp(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/qelcolors_test_" + name;
}

void WriteFile(const std::string& name, const std::string& text) {
  // Binary mode writes "\r\n" without translation, and the temporary stream closes at the end of
  // the statement, so the file is complete before it is read.
  std::ofstream(name, std::ios::binary) << text;
}

}  // namespace

TEST(Conversions, HSIOfTypicalColours) {
  struct Case {
    int r, g, b;
    double h, s, i;
  } cases[] = {{255, 0, 0, 0, 1, 1},         {0, 0, 255, 240, 1, 1},   {255, 0, 255, 300, 1, 1},
               {128, 128, 128, -1, 0, 128 / 255.0}, {0, 0, 0, 0, 0, 0}, {255, 255, 0, 60, 1, 1}};
  for (const Case& c : cases) {
    double h, s, i;
    RGBtoHSI(c.r, c.g, c.b, h, s, i);
    EXPECT_DOUBLE_EQ(h, c.h) << c.r << " " << c.g << " " << c.b;
    EXPECT_DOUBLE_EQ(s, c.s);
    EXPECT_DOUBLE_EQ(i, c.i);
  }
  int32_t r, g, b;
  HSItoRGB(120, 1, 1, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 255, 0}));
  HSItoRGB(400, 1, 1, r, g, b);  // hue out of range counts as 0
  EXPECT_EQ((std::array{r, g, b}), (std::array{255, 0, 0}));
  // With S = 0 every channel is 0.5 * 255 = 127.5, which rounds to the even 128.
  HSItoRGB(200, 0, 0.5, r, g, b);  // 127.5 rounds to even
  EXPECT_EQ((std::array{r, g, b}), (std::array{128, 128, 128}));
  // S = 7 clamps to 1 and I = -3 clamps to 0, so the result is black whatever the hue.
  HSItoRGB(10, 7, -3, r, g, b);  // S and I clamped
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 0, 0}));
}

// The hexcone model agrees with Python's colorsys (reference values made by
// scripts/gen-colorsys-grid.py) in both directions.
TEST(Conversions, AgreeWithColorsysOnAGrid) {
  // QEL_DATA_DIR is joined to the literal at compile time; each line starts with "rgb" (r g b h s
  // v) or "hsv" (h s v r g b).
  std::ifstream in(QEL_DATA_DIR "/qelcolors/colorsys_grid.txt");
  ASSERT_TRUE(in) << "reference grid missing";
  std::string line;
  int rgb_lines = 0, hsv_lines = 0;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string kind;
    ss >> kind;
    if (kind == "rgb") {
      int r, g, b;
      double h, s, v;
      ss >> r >> g >> b >> h >> s >> v;
      double H, S, I;
      RGBtoHSI(r, g, b, H, S, I);
      // For grey, colorsys gives hue 0 where the model gives -1; black has I = 0 and falls to the
      // exact comparison below.
      if (S == 0 && I > 0) {
        EXPECT_EQ(H, -1);  // colorsys gives 0 for grey, the model "no hue"
      } else {
        EXPECT_NEAR(H, h, 1e-9) << line;
      }
      EXPECT_NEAR(S, s, 1e-12) << line;
      EXPECT_NEAR(I, v, 1e-12) << line;
      ++rgb_lines;
    } else if (kind == "hsv") {
      double h, s, v, r, g, b;
      ss >> h >> s >> v >> r >> g >> b;
      int32_t R, G, B;
      HSItoRGB(h, s, v, R, G, B);
      // The reference channels are read as doubles, so a difference of at most 0.5 means each
      // integer channel is a nearest rounding of the reference value.
      EXPECT_LE(std::abs(R - r), 0.5 + 1e-9) << line;
      EXPECT_LE(std::abs(G - g), 0.5 + 1e-9) << line;
      EXPECT_LE(std::abs(B - b), 0.5 + 1e-9) << line;
      ++hsv_lines;
    }
  }
  // Guards against an empty or unparsable grid, which would otherwise pass without checking
  // anything.
  EXPECT_GT(rgb_lines, 0);
  EXPECT_GT(hsv_lines, 0);
}

TEST(Conversions, CMYCMYKAndGrey) {
  double c, m, y, k;
  // Red 255 gives C = 0, green 0 gives M = 1, and blue 51 gives Y = 1 - 51/255 = 0.8.
  RGBtoCMY(255, 0, 51, c, m, y);
  EXPECT_DOUBLE_EQ(c, 0);
  EXPECT_DOUBLE_EQ(m, 1);
  EXPECT_DOUBLE_EQ(y, 0.8);
  CMYtoCMYK(c, m, y, k);
  EXPECT_DOUBLE_EQ(k, 0);
  c = 0.5, m = 1.5, y = 0.7;
  // M = 1.5 is clamped to 1 first, so K = min(0.5, 1, 0.7) = 0.5 and M becomes 1 - 0.5 = 0.5.
  CMYtoCMYK(c, m, y, k);
  EXPECT_DOUBLE_EQ(k, 0.5);
  EXPECT_DOUBLE_EQ(m, 0.5);
  CMYKtoCMY(c, m, y, k);
  EXPECT_DOUBLE_EQ(c, 0.5);
  EXPECT_DOUBLE_EQ(m, 1);
  uint8_t r, g, b;
  // M = 2 clamps to 1, which gives green 0; Y = 0.5 gives 127.5, which rounds to the even 128.
  CMYtoRGB(0, 2, 0.5, r, g, b);  // 127.5 rounds to even
  EXPECT_EQ((std::array{r, g, b}), (std::array<uint8_t, 3>{255, 0, 128}));
  EXPECT_EQ(RGBtoGray(255, 255, 255), 255);
  EXPECT_EQ(RGBtoGray(100, 0, 0), 30);
  EXPECT_EQ(RGBtoGray(5, 0, 0), 2);  // 1.5 to even
  // Pure red gives 0.3 * 255 = 76.5, which rounds to the even 76 (0x4C) in every channel.
  EXPECT_EQ(ColorToGrayColor(0x0000FF), 0x4C4C4Cu);
}

TEST(Conversions, InterpolationDistanceAndInversion) {
  // The channel value (255 - 0) * 0.5 = 127.5 is truncated to 127 (0x7F), not rounded.
  EXPECT_EQ(InterpolateColor(0x000000, 0xFFFFFF, 0.5), 0x7F7F7Fu);
  // (0 - 255) * 0.25 + 255 = 191.25 is truncated to 191 (0xBF); Frac 3 on the next line clamps to
  // 1.
  EXPECT_EQ(InterpolateColor(0xFFFFFF, 0x000000, 0.25), 0xBFBFBFu);
  EXPECT_EQ(InterpolateColor(0x000000, 0xFFFFFF, 3), 0xFFFFFFu);
  EXPECT_EQ(Interpolate3Colors(0x0000FF, 0x00FF00, 0xFF0000, 0.5), 0x00FF00u);
  EXPECT_EQ(Interpolate3Colors(0x0000FF, 0x00FF00, 0xFF0000, 1), 0xFF0000u);
  // Each channel is halved: red 0xFE gives 0x7F, and green and blue 0x02 give 0x01.
  EXPECT_EQ(MeanColor(0x000000, 0x0202FE), 0x01017Fu);
  EXPECT_DOUBLE_EQ(RGBColorDistance(0x000000, 0xFFFFFF), 1);
  EXPECT_DOUBLE_EQ(RGBColorDistance(0x123456, 0x123456), 0);
  EXPECT_EQ(ReverseRGBColor(0x123456), 0x563412u);
  // The complement of 0x0000FF is 0xFFFF00; exchanging red and blue gives 0x00FFFF.
  EXPECT_EQ(InvertColor(0x0000FF), 0x00FFFFu);
  EXPECT_EQ(InvertColor(0x808080), 0x7F7F7Fu);
}

TEST(Conversions, RandomColoursStayInTheirRanges) {
  // A fixed seed makes the drawn sequence repeatable from run to run.
  QEL_platform::RandSeed = 42;
  for (int i = 0; i < 200; ++i) {
    TColor c = RandomColor(10, 20, 0, 0, 250, 255);
    // Red is the low byte and blue the top byte; green's range 0..0 must always yield 0.
    EXPECT_GE(c & 0xFF, 10u);
    EXPECT_LE(c & 0xFF, 20u);
    EXPECT_EQ((c >> 8) & 0xFF, 0u);
    EXPECT_GE(c >> 16, 250u);
    EXPECT_LE(RandomColor(), 0xFFFFFFu);
  }
}

TEST(Conversions, WavelengthColours) {
  EXPECT_EQ(WavelengthToColor(550, 1), QEL_platform::RGB(146, 255, 0));
  // Outside the visible range the result is black; 780 nm already counts as outside.
  EXPECT_EQ(WavelengthToColor(350, 1), 0u);
  EXPECT_EQ(WavelengthToColor(780, 1), 0u);
  EXPECT_EQ(WavelengthToColor(440, 1), QEL_platform::RGB(0, 0, 255));
  // One colour in every band of the piecewise ramp, the violet end with its
  // fading intensity and the deep red end with its own (no value at a
  // rounding tie, so the expectation is exact).
  const std::pair<int32_t, TColor> bands[] = {
      {395, QEL_platform::RGB(108, 0, 143)}, {405, QEL_platform::RGB(110, 0, 188)},
      {425, QEL_platform::RGB(64, 0, 255)},  {460, QEL_platform::RGB(0, 102, 255)},
      {505, QEL_platform::RGB(0, 255, 64)},  {530, QEL_platform::RGB(73, 255, 0)},
      {600, QEL_platform::RGB(255, 177, 0)}, {680, QEL_platform::RGB(255, 0, 0)},
      {740, QEL_platform::RGB(166, 0, 0)},
  };
  for (auto [nm, colour] : bands) EXPECT_EQ(WavelengthToColor(nm, 1), colour) << nm << " nm";
  // A negative gamma brightens weak channels but never carries into the next.
  for (int l = 380; l < 780; l += 3)
    for (double gamma : {-0.8, -3.0, -50.0}) {
      // A zero channel raised to a negative gamma would be unbounded, so every channel that is 0
      // at gamma 1 must stay 0 here and the value must stay within 24 bits.
      TColor c = WavelengthToColor(l, gamma);
      EXPECT_LE(c, 0xFFFFFFu);
      TColor plain = WavelengthToColor(l, 1);
      for (int shift : {0, 8, 16})
        if (((plain >> shift) & 0xFF) == 0) {
          EXPECT_EQ((c >> shift) & 0xFF, 0u) << l << " " << gamma;
        }
    }
}

TEST(Tables, PredefinedValues) {
  EXPECT_EQ(ColorArray_Rainbow[5], 0x00FF18u);
  EXPECT_EQ(ColorArray_Contrast[10], 0xC5CD18u);
  EXPECT_EQ(PredefinedColors[19], 0xA4A0A0u);
  // Unlike function results, table entries may carry bits above 0xFFFFFF.
  EXPECT_EQ(PredefinedColors[29], 0x20000000u);
  EXPECT_EQ(PredefinedColors[40], 0x1FFFFFFFu);
  EXPECT_EQ(PredefinedColors[46], 0xFF000008u);
}

TEST(ColorArray, NewArrayHoldsTheRainbow) {
  TColorArray a;
  EXPECT_EQ(a.Size(), 1000);
  EXPECT_EQ(a.GetColorElem(1), 0x400020u);
  EXPECT_EQ(a.GetColorElem(1000), 0x000040u);
  // Indices below 1 and above Size clamp to the first and the last colour.
  EXPECT_EQ(a.GetColorElem(-5), 0x400020u);
  EXPECT_EQ(a.GetColorElem(5000), 0x000040u);
}

TEST(ColorArray, StepwiseInterpolation) {
  TColorArray a;
  EXPECT_TRUE(a.Resize(8));
  int changes = 0;
  // The handler is attached after Resize, so only the fill is counted; one notification covers all
  // eight writes.
  a.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  const TColor bw[] = {0x000000, 0xFFFFFF};
  a.FillByInterpolation(4, bw);
  const int grey[] = {0, 63, 127, 127, 127, 191, 255, 255};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(a.GetColorElem(i), QEL_platform::RGB(grey[i - 1], grey[i - 1], grey[i - 1])) << i;
  EXPECT_EQ(changes, 1);
  // One colour fills everything, none changes nothing; long tables on short
  // scales stay inside the table.
  const TColor one[] = {0x123456};
  a.FillByInterpolation(0, one);
  EXPECT_EQ(a.GetColorElem(5), 0x123456u);
  a.FillByInterpolation(3, std::span<const TColor>());
  EXPECT_EQ(a.GetColorElem(5), 0x123456u);
  // A 47-entry table on an 8-colour scale must not read past the table's end.
  a.FillByInterpolation(2, PredefinedColors);
  EXPECT_LE(a.GetColorElem(1), 0xFFFFFFu);
}

TEST(ColorArray, IndexCopyResizeAndAssign) {
  TColorArray a, b;
  EXPECT_TRUE(a.Resize(3));
  a.SetColorElem(1, 0x000000);
  a.SetColorElem(2, 0x808080);
  a.SetColorElem(3, 0x808080);
  a.SetColorElem(4, 0xFFFFFF);  // ignored
  double d;
  // 0x7F7F7F is off by 1 in each channel from both 2 and 3, a distance of sqrt(3 / (3 * 255^2)) =
  // sqrt(3 / 195075); the first index wins.
  EXPECT_EQ(a.ColorToIndex(0x7F7F7F, d), 2);
  EXPECT_NEAR(d, std::sqrt(3.0 / 195075), 1e-12);
  EXPECT_FALSE(a.Resize(0));
  EXPECT_TRUE(a.Resize(4));
  EXPECT_EQ(a.GetColorElem(4), 0u);
  EXPECT_TRUE(b.Resize(5));
  // The range 3..1 is ordered to 1..3, so a[1] and a[2] go to b[4] and b[5], and a[3] would land
  // at 6, beyond b's 5.
  b.CopyFrom(&a, 3, 1, 4);  // reversed range, positions 6 on are skipped
  EXPECT_EQ(b.GetColorElem(4), 0u);
  EXPECT_EQ(b.GetColorElem(5), 0x808080u);
  int changes = 0;
  b.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  b.Assign(&a);
  // Assign copies the colours without firing OnChange.
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(b.IsEqual(&a));
  b.SetSize(0);
  EXPECT_EQ(b.Size(), 4);
}

TEST(ColorArray, FilesRoundTripAndDamageFails) {
  TColorArray a;
  std::string name = Tmp("colors.txt");
  // The reversed range is stored as 1..10, so the header reads "1 10".
  ASSERT_TRUE(a.StoreOnFile(10, 1, name));
  std::ifstream in(name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.substr(0, 14), "1 10\r\n00400020");
  TColorArray b;
  EXPECT_TRUE(b.Resize(10));
  const TColor black[] = {0};
  // Blacking b out first means the comparison proves the load wrote every colour.
  b.FillByInterpolation(0, black);
  ASSERT_TRUE(b.LoadFromFile(name, false));
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(b.GetColorElem(i), a.GetColorElem(i));
  TColorArray c;
  // AdjustSize shrinks the default 1000 colours to the file's 10.
  ASSERT_TRUE(c.LoadFromFile(name, true));
  EXPECT_EQ(c.Size(), 10);

  // Truncated, malformed, missing: all false, array unchanged.
  TColorArray before;
  before.Assign(&b);
  struct Bad {
    const char* what;
    std::string text;
  } bad[] = {{"truncated", text.substr(0, text.size() - 12)},
             {"empty", ""},
             {"no numbers", "a b\r\n"},
             {"reversed", "5 2\r\n00000000\r\n"},
             {"bad colour", "1 2\r\n00000001\r\nzz\r\n"},
             {"too large", "1 20\r\n" + std::string(20, '\n')}};
  for (const Bad& k : bad) {
    WriteFile(name, k.text);
    EXPECT_FALSE(b.LoadFromFile(name, false)) << k.what;
    EXPECT_TRUE(b.IsEqual(&before)) << k.what;
  }
  std::remove(name.c_str());
  // A missing file fails even when the size may be adjusted.
  EXPECT_FALSE(b.LoadFromFile(name, true));
  EXPECT_FALSE(a.StoreOnFile(1, 2, Tmp("no/such/dir/x.txt")));
  // /dev/full exists but refuses every write, so a failure must also show up while writing, not
  // only on open.
  EXPECT_FALSE(a.StoreOnFile(1, 2, "/dev/full"));
}

// A refused colour file says on which line and why; the throwing form says
// it in the module's error, "FILE:LINE: reason".
TEST(ColorArray, LoadErrorNamesLineAndCause) {
  struct Case {
    std::string text;
    int64_t line;
    const char* reason;
  } cases[] = {{"", 1, "empty"},
               {"x 2\r\n", 1, "first index is missing"},
               {"1\r\n", 1, "last index is missing"},
               {"3 2\r\n", 1, "index range"},
               {"1 3\r\n00000001\r\n", 3, "ends before colour 3"},
               {"1 3\r\n00000001\r\nFF\r\nzz\r\n", 4, "hexadecimal"},
               {"1 20\r\n" + std::string(20, '\n'), 2, "hexadecimal"},
               {"4 5\r\n1\r\n2\r\n", 1, "beyond the array of 3"}};
  for (const Case& k : cases) {
    QEL_platform::test::TempFile file(k.text);
    TColorArray a;
    ASSERT_TRUE(a.Resize(3));
    QEL_qelbase::TLoadError error;
    EXPECT_FALSE(a.LoadFromFile(file.Name(), false, &error)) << k.text;
    EXPECT_EQ(error.FileName, file.Name());
    EXPECT_EQ(error.Line, k.line) << k.text;
    EXPECT_NE(error.Reason.find(k.reason), std::string::npos) << error.Reason;
    try {
      a.LoadFromFileOrThrow(file.Name(), false);
      ADD_FAILURE() << "no error for " << k.text;
    } catch (const QEL_qelbase::EQELColArrayError& e) {
      EXPECT_EQ(e.Message(), error.Message());
      // rfind at position 0 tests that the message starts with "FILE:LINE: ".
      EXPECT_EQ(e.Message().rfind(file.Name() + ":" + std::to_string(k.line) + ": ", 0), 0u) << e.Message();
    }
  }
  QEL_qelbase::TLoadError error;
  TColorArray a;
  EXPECT_FALSE(a.LoadFromFile("/no/such/colours.txt", true, &error));
  // A file that cannot be opened has no line, reported as -1.
  EXPECT_EQ(error.Line, -1);
  EXPECT_TRUE(error.Failed());
  QEL_platform::test::TempFile good("1 1\r\n00FF0000\r\n");
  // The same error object is reused, so a successful load must clear the earlier failure.
  EXPECT_TRUE(a.LoadFromFile(good.Name(), true, &error));
  EXPECT_FALSE(error.Failed());
  EXPECT_NO_THROW(a.LoadFromFileOrThrow(good.Name(), true));
}
