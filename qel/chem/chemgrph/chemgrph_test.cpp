#include <qel/chem/chemgrph/chemgrph.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <qel/chem/chemgrph/chemgrph_testing.h>
#include <qel/chem/cstruct/ctab_files.h>
#include <qel/chem/cstruct/ctab_testing.h>
#include <qel/platform/system/system.h>

namespace {

using namespace QEL_ChemGrph;
using namespace QEL_platform;
using QEL_cstruct::ctabtest::MakeTab;
using QEL_ChemGrph::testing::ReadSdAsWritten;

// Puts the atoms of a table into the control at the given x-y positions.
void Load(TChemGraph& g, const QEL_cstruct::TCTab& t, const std::vector<std::pair<double, double>>& xy = {}) {
  const bool s = g.SuppressPaint();
  g.SetSuppressPaint(true);
  g.Structure().CopyFrom(t);
  for (size_t k = 0; k < xy.size(); ++k) {
    g.Structure().SetCoords(int32_t(k + 1), 1, xy[k].first);
    g.Structure().SetCoords(int32_t(k + 1), 2, xy[k].second);
  }
  g.SetSuppressPaint(s);
}

std::vector<QEL_ChemGrph::testing::TSdRecord> Golden() {
  return ReadSdAsWritten(std::string(QEL_DATA_DIR) + "/chemgrph/golden.sdf");
}

// Pixels of colour c inside the rectangle.
int Count(const TBitmap& b, TColor c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = b.Width();
  if (y1 < 0) y1 = b.Height();
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += b.Pixel(x, y) == ColorToRGB(c);
  return n;
}

TEST(ChemGraph, NewControlPaintsRaisedFrameAndPlaceholderText) {
  TChemGraph g;
  EXPECT_EQ(g.Width(), 300);
  EXPECT_EQ(g.Height(), 200);
  g.Repaint();
  const TBitmap& s = g.Surface();
  EXPECT_EQ(s.Pixel(0, 0), 0x808080u);        // rectangle in the shadow colour
  EXPECT_EQ(s.Pixel(1, 100), 0xFFFFFFu);      // top-left highlight
  EXPECT_EQ(s.Pixel(299, 100), 0u);           // bottom-right dark
  EXPECT_EQ(s.Pixel(150, 199), 0u);
  EXPECT_EQ(s.Pixel(20, 20), ColorToRGB(clBtnFace));
  EXPECT_GT(Count(s, clMaroon, 50, 80, 250, 120), 20);  // the text

  // Other frame styles use the table of pens.
  g.SetFrameStyle(QEL_qelbase::fsLowered);
  EXPECT_EQ(g.Surface().Pixel(1, 100), 0u);
  EXPECT_EQ(g.Surface().Pixel(299, 100), 0xFFFFFFu);
  g.SetFrameStyle(QEL_qelbase::fsNone);
  EXPECT_EQ(g.Surface().Pixel(0, 0), ColorToRGB(clBtnFace));
  g.SetColorScheme(QEL_qelbase::csSystem);
  g.SetFrameStyle(QEL_qelbase::fsSimple);
  EXPECT_EQ(g.Surface().Pixel(0, 0), ColorToRGB(clBtnShadow));
}

TEST(ChemGraph, FitsTwoAtomsThirtyPixelsApartAndCentred) {
  TChemGraph g;
  auto t = MakeTab({6, 6}, {{1, 2, 1}});
  Load(g, *t, {{0, 0}, {30, 0}});
  g.SetFrameStyle(QEL_qelbase::fsNone);
  g.SetColorBakG(clWhite);
  EXPECT_DOUBLE_EQ(g.TransformScale(), 1);
  EXPECT_DOUBLE_EQ(g.TransformXOff(), 135);
  EXPECT_DOUBLE_EQ(g.TransformYOff(), 100);
  const TBitmap& s = g.Surface();
  // Lines leave out their end pixel.
  for (int x = 135; x < 165; ++x) EXPECT_EQ(s.Pixel(x, 100), ColorToRGB(clMaroon)) << x;
  EXPECT_EQ(s.Pixel(134, 100), 0xFFFFFFu);
  EXPECT_EQ(s.Pixel(165, 100), 0xFFFFFFu);
  EXPECT_EQ(Count(s, clMaroon), 30);
}

TEST(ChemGraph, HigherAtomsAreDrawnHigherUp) {
  // y grows upwards in structure files: a drawing must not be mirrored.
  TChemGraph g;
  auto t = MakeTab({6, 8}, {{1, 2, 1}});
  Load(g, *t, {{0, 0}, {0, 1.5}});
  g.SetDispMode(dmAllAtoms);
  g.Repaint();
  int oRow = -1, cRow = -1;
  const TBitmap& s = g.Surface();
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) == ColorToRGB(clMaroon)) {
        if (oRow < 0) oRow = y;
        cRow = y;
      }
  // The oxygen label sits at the top, the carbon's at the bottom.
  double px, py;
  g.PixelToStructure(150, oRow, px, py);
  EXPECT_GT(py, 1.0);
  g.PixelToStructure(150, cRow, px, py);
  EXPECT_LT(py, 0.5);
}

TEST(ChemGraph, StructuresReadFromFilesAreNotMirrored) {
  // The library's molfile reader rescales the coordinates to whole numbers
  // and keeps y pointing up: the oxygen written above the carbon is drawn
  // above it, the nitrogen written to its right is drawn to its right.
  std::istringstream in(
      "L-shape\n  test\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    0.0000    1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "    1.5000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0\n  1  3  1  0\nM  END\n");
  TChemGraph g;
  g.SetSuppressPaint(true);
  std::string msg;
  ASSERT_TRUE(QEL_cstruct::ReadFromMDLMolFile(g.Structure(), in, &msg)) << msg;
  g.SetDispMode(dmAllAtoms);
  const TColor colours[] = {clRed, clBlue, clGreen};
  for (int32_t a = 1; a <= 3; ++a) g.SetAtColor(a, colours[a - 1]);
  g.SetSuppressPaint(false);
  // Mean pixel position of each atom's label.
  double mx[3] = {0, 0, 0}, my[3] = {0, 0, 0};
  for (int32_t a = 0; a < 3; ++a) {
    const int n = Count(g.Surface(), colours[a]);
    ASSERT_GT(n, 0) << a + 1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        if (g.Surface().Pixel(x, y) == ColorToRGB(colours[a])) mx[a] += double(x) / n, my[a] += double(y) / n;
  }
  EXPECT_LT(my[1], my[0] - 10);  // O above C
  EXPECT_NEAR(mx[1], mx[0], 3);
  EXPECT_GT(mx[2], mx[0] + 10);  // N right of C
  EXPECT_NEAR(my[2], my[0], 3);
}

TEST(ChemGraph, ElementLabels) {
  struct Case {
    int32_t Z, Charge;
    std::vector<int32_t> Bonds;  // bond types to carbon neighbours
    const char* Label;
    int32_t Mass = 0;  // 0: the element's nominal mass number, -1: none held
  };
  const Case cases[] = {
      {7, 0, {1}, "NH2"},        {7, 1, {1, 1, 1, 1}, "N+"}, {8, 0, {2}, "O"},   {7, 0, {4, 4}, "N"},
      {7, 0, {}, "NH3"},         {7, 1, {}, "NH4+"},         {7, -1, {1}, "NH-"}, {7, -1, {1, 1}, "N-"},
      {8, 0, {1}, "OH"},         {8, -1, {1}, "O-"},         {8, 1, {1}, "OH2+"}, {16, 0, {1, 1}, "S"},
      {15, 1, {1, 1, 1}, "PH+"}, {7, 1, {1, 1}, "NH2+"}, {7, 1, {2, 1}, "NH+"}, {11, 1, {}, "Na+"},         {17, -1, {}, "Cl-"}, {6, 2, {1}, "C"},
      // A lone atom shows its hydrogens and charge as a formula would.
      {7, -1, {}, "NH2-"},      {17, 0, {}, "HCl"},         {8, 0, {}, "H2O"},   {8, 1, {}, "H3O+"},
      {8, -1, {}, "HO-"},       {6, 0, {}, "CH4"},          {26, 2, {}, "Fe2+"}, {16, -2, {}, "S2-"},
      // Isotope labels put the mass number in front; the nominal mass does not show.
      {1, 0, {1}, "2H", 2},      {1, 0, {1}, "H", 1},        {6, 0, {1, 2}, "13C", 13}, {6, 0, {1}, "C", 12},
      {8, 0, {1}, "18OH", 18},   {7, 1, {}, "15NH4+", 15},   {53, -1, {}, "131I-", 131}, {26, 0, {}, "Fe", 56},
      {6, 0, {1}, "C", -1},       {8, 0, {}, "18OH2", 18},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> Z{c.Z};
    std::vector<QEL_cstruct::ctabtest::TBond> bonds;
    for (size_t k = 0; k < c.Bonds.size(); ++k) {
      Z.push_back(6);
      bonds.push_back({1, int32_t(k + 2), c.Bonds[k]});
    }
    std::vector<int32_t> q(Z.size(), 0);
    q[0] = c.Charge;
    auto t = MakeTab(Z, bonds, q);
    if (c.Mass != 0) t->SetAtWeight(1, std::max(c.Mass, 0));
    TChemGraph g;
    Load(g, *t);
    std::string text;
    EXPECT_EQ(g.ConstructElemSymb(1, text), int32_t(std::string(c.Label).size())) << c.Label;
    EXPECT_EQ(text, c.Label);
  }
}

// Rows and columns holding structure-coloured pixels on a white bitmap.
struct TInk {
  std::vector<std::pair<int, int>> Pixels;
  bool Has(int x, int y) const { return std::find(Pixels.begin(), Pixels.end(), std::make_pair(x, y)) != Pixels.end(); }
};
TInk Ink(const TBitmap& b) {
  TInk ink;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == ColorToRGB(clMaroon)) ink.Pixels.push_back({x, y});
  return ink;
}

TEST(ChemGraph, BondTypes) {
  // Horizontal bonds from (10, 20) to (30, 20) with scale 1, each type.
  for (int type = 1; type <= 5; ++type) {
    TChemGraph g;
    auto t = MakeTab({6, 6}, {{1, 2, type}});
    Load(g, *t, {{0, 0}, {20, 0}});
    TBitmap b(60, 40);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect(Rect(0, 0, 60, 40));
    g.DrawMolRaw(dmSkeleton, 1, 10, 20, false, b.Canvas());
    const TInk ink = Ink(b);
    std::vector<int> rows;
    for (auto [x, y] : ink.Pixels)
      if (std::find(rows.begin(), rows.end(), y) == rows.end()) rows.push_back(y);
    std::sort(rows.begin(), rows.end());
    switch (type) {
      case 1: EXPECT_EQ(rows, (std::vector<int>{20})); EXPECT_EQ(ink.Pixels.size(), 20u); break;
      case 2: EXPECT_EQ(rows, (std::vector<int>{18, 22})); EXPECT_EQ(ink.Pixels.size(), 40u); break;
      case 3: EXPECT_EQ(rows, (std::vector<int>{17, 20, 23})); break;
      case 4:
        EXPECT_EQ(rows, (std::vector<int>{20}));
        EXPECT_LT(ink.Pixels.size(), 20u);  // dashed: gaps
        EXPECT_GT(ink.Pixels.size(), 5u);
        EXPECT_EQ(b.Canvas().Pen().Style(), psSolid);
        break;
      default: EXPECT_TRUE(ink.Pixels.empty()); break;
    }
  }
}

TEST(ChemGraph, DoubleBondShiftIsPerpendicularForEverySlope) {
  for (auto [x2, y2] : std::vector<std::pair<int, int>>{{20, 20}, {20, -20}, {0, 20}, {-20, 20}}) {
    TChemGraph g;
    auto t = MakeTab({6, 6}, {{1, 2, 2}});
    Load(g, *t, {{0, 0}, {double(x2), double(y2)}});
    TBitmap b(80, 80);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect(Rect(0, 0, 80, 80));
    g.DrawMolRaw(dmSkeleton, 1, 40, 40, false, b.Canvas(), false);
    // The bond's own line stays empty; both parallels are drawn.
    const TInk ink = Ink(b);
    EXPECT_FALSE(ink.Has(40 + x2 / 2, 40 + y2 / 2)) << x2 << "," << y2;
    EXPECT_GT(ink.Pixels.size(), 30u);
    for (auto [x, y] : ink.Pixels) {
      // Distance from the bond line between 1 and 3 pixels.
      const double d = std::abs(double(y2) * (x - 40) - double(x2) * (y - 40)) / std::hypot(x2, y2);
      EXPECT_GE(d, 0.9);
      EXPECT_LE(d, 3.0);
    }
  }
}

TEST(ChemGraph, BondEndsMakeRoomForLabels) {
  // C-O along x at 40 pixels; font size 10 gives s = 6.
  auto t = MakeTab({6, 8}, {{1, 2, 1}});
  const auto drawn = [&](TCGDispMode mode, double x2, double y2) {
    TChemGraph g;
    Load(g, *t, {{0, 0}, {x2, y2}});
    TBitmap b(120, 120);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect(Rect(0, 0, 120, 120));
    b.Canvas().Font().SetSize(10);
    b.Canvas().Pen().SetColor(clMaroon);
    g.DrawConnections(1, true, mode, 1, 40, 60, false, b.Canvas());
    return Ink(b);
  };
  TInk ink = drawn(dmHeteroOnly, 40, 0);  // O label "OH": half-width 12
  EXPECT_TRUE(ink.Has(40, 60));
  EXPECT_TRUE(ink.Has(67, 60));  // ends at 68, its last pixel left out
  EXPECT_FALSE(ink.Has(68, 60));
  ink = drawn(dmNumbers, 40, 0);  // labels "1" and "2": 6 each
  EXPECT_FALSE(ink.Has(45, 60));
  EXPECT_TRUE(ink.Has(46, 60));
  EXPECT_TRUE(ink.Has(73, 60));
  EXPECT_FALSE(ink.Has(74, 60));
  ink = drawn(dmHeteroOnly, 0, 40);  // vertical: the O end loses its half-height
  EXPECT_TRUE(ink.Has(40, 60));
  EXPECT_TRUE(ink.Has(40, 27));
  EXPECT_FALSE(ink.Has(40, 26));
  // Diagonal: the C box (6 x 6) is left sideways, by 6 in x; the OH box
  // (12 x 6) through its bottom, by 6 in y, on the line through the moved
  // C end: (46, 54) to (64, 36).
  ink = drawn(dmAllAtoms, 30, 30);
  ASSERT_FALSE(ink.Pixels.empty());
  EXPECT_EQ(ink.Pixels.front(), std::make_pair(63, 37));
  EXPECT_EQ(ink.Pixels.back(), std::make_pair(46, 54));
  // Skeleton mode labels only charged atoms: room is made at C+, while the
  // end at the unlabelled O runs to its position.
  ink = drawn(dmSkeleton, 40, 0);
  EXPECT_TRUE(ink.Has(40, 60));
  EXPECT_TRUE(ink.Has(79, 60));
  t->SetCharge(1, 1);
  ink = drawn(dmSkeleton, 40, 0);
  EXPECT_FALSE(ink.Has(40, 60));
  EXPECT_TRUE(ink.Has(79, 60));
}

TEST(ChemGraph, ClipBoundaryLimitsBondsAndLabels) {
  // Both ends of a bond reaching out on both sides, numbered either way.
  for (bool reversed : {false, true}) {
    TChemGraph g;
    auto t = MakeTab({8, 8}, {{1, 2, 1}});
    Load(g, *t, {{reversed ? 200 : -50, 10}, {reversed ? -50 : 200, -10}});
    g.SetClipBoundary(diLeft, 10);
    g.SetClipBoundary(diRight, 100);
    g.SetClipBoundary(diTop, 12);
    g.SetClipBoundary(diBottom, 28);
    EXPECT_EQ(g.GetClipBoundary(diRight), 100);
    TBitmap b(220, 40);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect(Rect(0, 0, 220, 40));
    g.DrawMolRaw(dmSkeleton, 1, 0, 20, true, b.Canvas());
    const TInk ink = Ink(b);
    ASSERT_FALSE(ink.Pixels.empty());
    int xmin = 999, xmax = -1, ymin = 999, ymax = -1;
    for (auto [x, y] : ink.Pixels) {
      xmin = std::min(xmin, x), xmax = std::max(xmax, x);
      ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    // From (14, 16) to (96, 24), the last pixel left out.
    EXPECT_EQ(xmin, reversed ? 15 : 14) << reversed;
    EXPECT_EQ(xmax, reversed ? 96 : 95) << reversed;
    EXPECT_EQ(ymin, 16) << reversed;
    EXPECT_EQ(ymax, 24) << reversed;
  }
}

TEST(ChemGraph, AtomColourAndAttributes) {
  TChemGraph g;
  auto t = MakeTab({8, 6}, {{1, 2, 1}});
  Load(g, *t, {{0, 0}, {1.5, 0}});
  g.SetDispMode(dmAllAtoms);
  g.SetColorBakG(clWhite);
  EXPECT_EQ(Count(g.Surface(), clRed), 0);
  g.SetAtColor(1, 0x0000FF);
  EXPECT_EQ(g.GetAtColor(1), 0x0000FFu);
  EXPECT_GT(Count(g.Surface(), clRed), 10);  // repainted at once
  g.SetVisAttrib(1, 2);                       // inverse: a red box with a white label
  EXPECT_EQ(g.GetVisAttrib(1), 2);
  EXPECT_GT(Count(g.Surface(), clRed), 60);
  g.SetVisAttrib(1, 9);  // would reach the structure-colour bit
  EXPECT_EQ(g.GetVisAttrib(1), 2);
  EXPECT_EQ(g.GetAtColor(1), 0x0000FFu);
  for (int32_t a : {0, 3, -1}) {
    g.SetAtColor(a, clRed);
    g.SetVisAttrib(a, 1);
    EXPECT_EQ(g.GetAtColor(a), 0u);
    EXPECT_EQ(g.GetVisAttrib(a), 0);
  }
}

TEST(ChemGraph, SmallControlsAndBoxesDrawNoStructure) {
  for (int size : {0, 1, 16, 17}) {
    TChemGraph g;
    auto t = MakeTab({6, 6}, {{1, 2, 1}});
    Load(g, *t, {{0, 0}, {0, 10}});
    g.SetFrameStyle(QEL_qelbase::fsNone);
    g.SetBounds(0, 0, size, 40);
    g.Repaint();
    g.DrawMolRaw(dmSkeleton, 7, 1, 2, false, g.Canvas());
    g.Repaint();
    EXPECT_EQ(Count(g.Surface(), clMaroon), size == 17 ? 10 : 0) << size;
    EXPECT_EQ(g.TransformScale() == 7, size <= 16) << size;  // no drawing, no transform
    TBitmap b(40, 40);
    g.ShowMoleculeInABox(b.Canvas(), dmSkeleton, 0, 0, size, 40, 30);
    EXPECT_EQ(Count(b, clMaroon) > 0, size == 17) << size;
  }
}

TEST(ChemGraph, LoneAtomsAndCoincidentAtomsAreCentred) {
  TChemGraph g;
  g.SetColorBakG(clWhite);
  auto one = MakeTab({8}, {});
  Load(g, *one, {{7, -3}});
  g.Repaint();
  double x, y;
  g.PixelToStructure(150, 100, x, y);
  EXPECT_NEAR(x, 7, 1e-9);
  EXPECT_NEAR(y, -3, 1e-9);
  EXPECT_GT(Count(g.Surface(), clMaroon, 135, 90, 165, 110), 5);  // "OH2" around the centre
  auto two = MakeTab({8, 8}, {});
  Load(g, *two, {{2, 2}, {2, 2}});
  g.PixelToStructure(150, 100, x, y);
  EXPECT_NEAR(x, 2, 1e-9);
}

TEST(ChemGraph, SettersRepaintOnlyOnChangeAndSuppressPaintBatches) {
  TChemGraph g;
  g.SetColorBakG(clWhite);
  g.SetSuppressPaint(true);
  g.SetColorBakG(clYellow);
  EXPECT_EQ(g.Surface().Pixel(20, 20), 0xFFFFFFu);
  g.SetSuppressPaint(false);
  EXPECT_EQ(g.Surface().Pixel(20, 20), ColorToRGB(clYellow));
  g.SetDrawAsIs(true);
  auto t = MakeTab({6, 6}, {{1, 2, 1}});
  Load(g, *t, {{20, 30}, {60, 30}});
  EXPECT_EQ(g.Surface().Pixel(40, 30), ColorToRGB(clMaroon));  // pixels as they stand
  EXPECT_DOUBLE_EQ(g.TransformScale(), 1);
  EXPECT_FALSE(g.TransformFlipped());
}

TEST(ChemGraph, ChainNextToCursor) {
  QEL_cstruct::AtListType chain;
  TChemGraph g;
  // Propane numbered right to left: the chain still runs left to right.
  auto propane = MakeTab({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}});
  Load(g, *propane, {{2, 0}, {1, 0.5}, {0, 0}});
  EXPECT_EQ(g.FindChainNexttoCursor(1.1f, 0.4f, chain), 3);
  EXPECT_EQ(chain[0], 3);
  EXPECT_EQ((std::vector<int>{chain[1], chain[2], chain[3]}), (std::vector<int>{3, 2, 1}));
  // Isobutyl-like branch: the walk stops at the branch atom (4 bonds are
  // not chain atoms, but end the walk).
  auto branched = MakeTab({6, 6, 6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 1}, {5, 6, 1}});
  Load(g, *branched, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 0}, {4, 0}});
  EXPECT_EQ(g.FindChainNexttoCursor(0.9f, 0, chain), 3);
  EXPECT_EQ((std::vector<int>{chain[1], chain[2], chain[3]}), (std::vector<int>{1, 2, 3}));
  // A ring of two-bonded atoms: the walk ends when it is back at the start.
  auto ring = MakeTab({6, 6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 1, 1}});
  Load(g, *ring, {{0, 0}, {1, 0}, {1.3, 1}, {0.5, 1.6}, {-0.3, 1}});
  EXPECT_EQ(g.FindChainNexttoCursor(0.5f, 1.6f, chain), 5);
  std::vector<int> atoms(chain.begin() + 1, chain.begin() + 6);
  std::sort(atoms.begin(), atoms.end());
  EXPECT_EQ(atoms, (std::vector<int>{1, 2, 3, 4, 5}));
  // A lone atom, and no atom with at most two bonds.
  auto lone = MakeTab({8}, {});
  Load(g, *lone, {{0, 0}});
  EXPECT_EQ(g.FindChainNexttoCursor(5, 5, chain), 1);
  EXPECT_EQ(chain[1], 1);
  g.Structure().Clear();
  EXPECT_EQ(g.FindChainNexttoCursor(0, 0, chain), 0);
  EXPECT_EQ(chain[0], 0);
}

TEST(ChemGraph, RingNextToCursor) {
  auto recs = Golden();
  ASSERT_GE(recs.size(), 1u);
  TChemGraph g;
  Load(g, *recs[0].Tab);  // naphthol: rings 2-5,10,11 and 5-10
  QEL_cstruct::RingType ring;
  const auto atomsOf = [&](const QEL_cstruct::RingType& r) {
    std::vector<int> v(r.begin() + 1, r.begin() + 1 + r[0]);
    std::sort(v.begin(), v.end());
    return v;
  };
  g.FindRingNextToCursor(-1.0f, -0.2f, ring);  // inside the hydroxylated ring
  EXPECT_EQ(atomsOf(ring), (std::vector<int>{2, 3, 4, 5, 10, 11}));
  g.FindRingNextToCursor(1.8f, 0.1f, ring);  // inside the other one
  EXPECT_EQ(atomsOf(ring), (std::vector<int>{5, 6, 7, 8, 9, 10}));
  g.FindRingNextToCursor(0.3f, -0.1f, ring);  // on the shared bond, nearest atom in two rings
  EXPECT_EQ(ring[0], 6);
  g.FindRingNextToCursor(-3.7f, 0.8f, ring);  // the hydroxyl oxygen is in no ring
  EXPECT_EQ(ring[0], 0);
  auto chain = MakeTab({6, 6}, {{1, 2, 1}});
  Load(g, *chain);
  g.FindRingNextToCursor(0, 0, ring);
  EXPECT_EQ(ring[0], 0);
}

// Mouse mapping: every atom, hit at its drawn pixel through the event pump.
void ExpectEveryAtomHit(TChemGraph& g, TControl* target, int dx, int dy) {
  std::vector<int32_t> hits;
  int moves = 0;
  g.OnMouseMove = [&](TObject*, TShiftState, int32_t, int32_t) { ++moves; };
  g.OnMoveOverStruct = [&](TObject* s, int32_t atom, double dist, TShiftState shift, double, double) {
    EXPECT_EQ(s, &g);
    EXPECT_EQ(shift, ssShift);
    EXPECT_LT(dist, 0.75 / g.TransformScale());
    hits.push_back(atom);
  };
  const QEL_cstruct::TCTab& t = g.Structure();
  for (int32_t a = 1; a <= t.NAtoms(); ++a) {
    const int32_t px = int32_t(std::nearbyint(t.GetCoords(a, 1) * g.TransformScale() + g.TransformXOff()));
    const int32_t py = int32_t(std::nearbyint(g.TransformYOff() - t.GetCoords(a, 2) * g.TransformScale()));
    Application().PostMouseEvent(target, mkMove, mbLeft, ssShift, px + dx, py + dy);
  }
  Application().ProcessMessages();
  ASSERT_EQ(int32_t(hits.size()), t.NAtoms());
  EXPECT_EQ(moves, t.NAtoms());
  for (int32_t a = 1; a <= t.NAtoms(); ++a) EXPECT_EQ(hits[size_t(a - 1)], a);
  g.OnMoveOverStruct = nullptr;
  g.OnMouseMove = nullptr;
}

TEST(ChemGraph, MouseHitsEveryAtomAfterResizeAndInABox) {
  auto recs = Golden();
  for (auto& r : recs) {
    SCOPED_TRACE(r.Name);
    TPanel form;
    form.SetBounds(0, 0, 600, 500);
    TChemGraph g;
    g.SetParent(&form);
    g.SetBounds(30, 20, 300, 200);
    g.SetMaxbondleng(40);
    Load(g, *r.Tab);
    Application().ProcessMessages();
    ExpectEveryAtomHit(g, &form, 30, 20);  // through the parent: control coordinates
    const double before = g.TransformXOff();
    g.SetBounds(30, 20, 520, 450);  // repainted by the pump, new transform
    Application().ProcessMessages();
    EXPECT_NE(g.TransformXOff(), before);
    ExpectEveryAtomHit(g, &g, 0, 0);
    TBitmap other(400, 400);
    g.ShowMoleculeInABox(other.Canvas(), dmAllAtoms, 50, 60, 350, 300, 25);
    EXPECT_LE(g.TransformScale(), 25.0 / 1.4);
    ExpectEveryAtomHit(g, &g, 0, 0);
  }
  // No atoms: atom 0.
  TChemGraph g;
  int32_t got = -1;
  g.OnMoveOverStruct = [&](TObject*, int32_t atom, double, TShiftState, double, double) { got = atom; };
  Application().PostMouseEvent(&g, mkMove, mbLeft, 0, 5, 5);
  Application().ProcessMessages();
  EXPECT_EQ(got, 0);
}

TEST(ChemGraph, LayoutStepFactorStaysBounded) {
  EXPECT_DOUBLE_EQ(TChemGraph::LayoutStepFactor(1), 1.09);
  EXPECT_DOUBLE_EQ(TChemGraph::LayoutStepFactor(100), 0.1);
  EXPECT_DOUBLE_EQ(TChemGraph::LayoutStepFactor(50), 0.6);
  for (int i : {101, 110, 111, 500, 6300}) EXPECT_DOUBLE_EQ(TChemGraph::LayoutStepFactor(i), 0.1) << i;
}

TEST(ChemGraph, LayoutImprovementMendsScrambledCoordinates) {
  auto recs = Golden();
  ASSERT_GE(recs.size(), 2u);
  RandSeed = 12345;
  TChemGraph g;
  Load(g, *recs[1].Tab);  // nitroanilinium
  QEL_cstruct::TCTab& t = g.Structure();
  g.SetSuppressPaint(true);
  for (int32_t a = 1; a <= t.NAtoms(); ++a) {
    t.SetCoords(a, 1, Random(60));
    t.SetCoords(a, 2, Random(60));
  }
  const double zBefore = t.GetCoords(3, 3);
  g.SetSuppressPaint(false);
  const double scoreBefore = g.LayoutScore(20), spreadBefore = BondLengthSpread(t);
  g.OptimizeMolShape(20);
  EXPECT_GT(g.LayoutScore(20), scoreBefore);
  EXPECT_LT(BondLengthSpread(t), spreadBefore / 2);
  EXPECT_EQ(t.GetCoords(3, 3), zBefore);
  double xmin, ymin, xmax, ymax, xm, ym;
  t.CalcMolExtents(xmin, ymin, xmax, ymax, xm, ym);
  EXPECT_LT(xmax - xmin, 400);  // no runaway steps
  EXPECT_LT(ymax - ymin, 400);
}

TEST(ChemGraph, LayoutMeasures) {
  // A square with both diagonals as bonds: the diagonals cross, the sides
  // (sharing atoms with them) do not; sides 10 and diagonals 10 sqrt 2.
  auto t = MakeTab({6, 6, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}, {1, 3, 1}, {2, 4, 1}});
  const double xy[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int32_t a = 1; a <= 4; ++a) {
    t->SetCoords(a, 1, xy[a - 1][0]);
    t->SetCoords(a, 2, xy[a - 1][1]);
  }
  EXPECT_EQ(CountBondCrossings(*t), 1);
  const double m = (40 + 20 * std::sqrt(2.0)) / 6;
  const double sd = std::sqrt((4 * (10 - m) * (10 - m) + 2 * (10 * std::sqrt(2.0) - m) * (10 * std::sqrt(2.0) - m)) / 6);
  EXPECT_NEAR(BondLengthSpread(*t), sd / m, 1e-12);
  // Touching at an end is no crossing; no bonds, no spread.
  t->SetCoords(3, 1, 5);
  t->SetCoords(3, 2, 5);
  EXPECT_EQ(CountBondCrossings(*t), 0);
  auto lone = MakeTab({6, 8}, {});
  EXPECT_EQ(BondLengthSpread(*lone), 0);
  EXPECT_EQ(CountBondCrossings(*lone), 0);
}

TEST(ChemGraph, ATShapeIsNoCrossing) {
  // A bar from (0, 0) to (10, 0) and a stem from (5, y) up to (5, 5): the
  // stem's end on the bar (y = 0) or short of it is no crossing, through it
  // is one. The bar is the first bond of the pair, then the second, so the
  // touching end is tested against either bond's line.
  struct Case { double y; int32_t crossings; };
  const Case cases[] = {{0, 0}, {0.01, 0}, {-0.01, 1}};
  for (bool barFirst : {true, false})
    for (const Case& c : cases) {
      auto t = MakeTab({6, 6, 6, 6}, {{1, 2, 1}, {3, 4, 1}});
      const double bar[2][2] = {{0, 0}, {10, 0}}, stem[2][2] = {{5, c.y}, {5, 5}};
      for (int32_t k = 0; k < 2; ++k) {
        const double* p = barFirst ? bar[k] : stem[k];
        const double* q = barFirst ? stem[k] : bar[k];
        t->SetCoords(1 + k, 1, p[0]);
        t->SetCoords(1 + k, 2, p[1]);
        t->SetCoords(3 + k, 1, q[0]);
        t->SetCoords(3 + k, 2, q[1]);
      }
      EXPECT_EQ(CountBondCrossings(*t), c.crossings) << "y " << c.y << (barFirst ? ", bar first" : ", stem first");
    }
}

TEST(ChemGraph, LayoutImprovementOnScrambledReferenceRecords) {
  const char* file = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the SD files of rdkit-data are not installed";
  auto recs = ReadSdAsWritten(file);
  RandSeed = 2718;
  int crossBefore = 0, crossAfter = 0;
  double spreadBefore = 0, spreadAfter = 0;
  int used = 0;
  for (size_t r = 0; r < recs.size() && used < 5; r += 40) {
    if (!recs[r].Fits) continue;
    ++used;
    TChemGraph g;
    g.SetSuppressPaint(true);
    Load(g, *recs[r].Tab);
    QEL_cstruct::TCTab& t = g.Structure();
    const int32_t side = int32_t(20 * std::sqrt(double(t.NAtoms())));
    for (int32_t a = 1; a <= t.NAtoms(); ++a) {
      t.SetCoords(a, 1, Random(side));
      t.SetCoords(a, 2, Random(side));
    }
    const int c0 = CountBondCrossings(t);
    const double s0 = BondLengthSpread(t);
    g.OptimizeMolShape(20);
    const int c1 = CountBondCrossings(t);
    const double s1 = BondLengthSpread(t);
    std::printf("  %-28s %2d atoms: crossings %3d -> %3d, bond-length spread %.3f -> %.3f\n",
                recs[r].Name.c_str(), t.NAtoms(), c0, c1, s0, s1);
    crossBefore += c0, crossAfter += c1, spreadBefore += s0, spreadAfter += s1;
  }
  ASSERT_GT(used, 0);
  EXPECT_LT(crossAfter, crossBefore);
  EXPECT_LT(spreadAfter, 0.8 * spreadBefore);
}

// Golden pictures of telling structures in every mode. QEL_UPDATE_GOLDEN=1
// writes them anew (look at them before committing).
TEST(ChemGraph, GoldenPictures) {
  const char* modeNames[] = {"skeleton", "hetero", "all", "numbers"};
  const std::string dir = std::string(QEL_DATA_DIR) + "/chemgrph/golden/";
  const bool update = std::getenv("QEL_UPDATE_GOLDEN") != nullptr;
  for (auto& r : Golden())
    for (int m = 0; m < 4; ++m) {
      TChemGraph g;
      g.SetColorBakG(clWhite);
      g.SetMaxbondleng(40);
      Load(g, *r.Tab);
      g.SetDispMode(TCGDispMode(m));
      g.Repaint();
      const std::string file = dir + r.Name + "-" + modeNames[m] + ".png";
      if (update) {
        std::filesystem::create_directories(dir);
        SavePNGToFile(g.Surface(), file);
        continue;
      }
      TBitmap want;
      LoadPNGFromFile(want, file);
      ASSERT_EQ(want.Width(), 300);
      ASSERT_EQ(want.Height(), 200);
      int diff = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) diff += want.Pixel(x, y) != g.Surface().Pixel(x, y);
      EXPECT_EQ(diff, 0) << file;
    }
}

}  // namespace
