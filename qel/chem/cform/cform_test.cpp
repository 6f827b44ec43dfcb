/*
 * Tests TMolForm through its public API: the defaults, reading and writing formula text, rejected
 * input, component ranges, comparison and the formula search, Assign, and the drawn picture.
 * Drawing tests use TDrawn to build a control with red text on white and paint it, then use
 * PixelsOf to find the bounding box of one colour on the control's Surface. Vertical placement,
 * width and alignment are judged from those boxes and from DrawnWidth, never from fixed pixel
 * values.
 */
#include <qel/chem/cform/cform.h>

#include <gtest/gtest.h>

#include <cmath>

#include <qel/chem/cdata/cdata.h>

using namespace QEL_cform;
using namespace QEL_platform;

namespace {

// The box of the pixels of one colour on the control's surface.
struct TBox {
  // The first matching pixel replaces all four starting values; right stays -1 only when no pixel
  // matched, which is what Empty tests.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

// Visits every pixel of the surface, so the box covers every pixel of the colour, including ones
// far apart.
TBox PixelsOf(const TMolForm& c, TColor color) {
  TBox b;
  const TBitmap& s = c.Surface();
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) == color) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// A control on a white background with red text, big enough to look at.
struct TDrawn {
  TMolForm form;
  // Distinct text and background colours let PixelsOf tell glyph pixels apart; Repaint fills the
  // surface before any test reads it.
  explicit TDrawn(const std::string& formula, int width = 200) {
    form.Font().SetSize(14);
    form.SetWidth(width);
    form.SetColorBkg(clWhite);
    form.SetColorTxt(clRed);
    form.SetMolFormula(formula);
    form.Repaint();
  }
};

}  // namespace

TEST(MolForm, NewControl) {
  TMolForm f;
  EXPECT_EQ(f.Width(), 120);
  EXPECT_EQ(f.GetNumAtoms(), 2);
  EXPECT_EQ(f.GetMolFormula(), "1H2 16O ");
  EXPECT_EQ(f.RawFormula(), "H2O");
  EXPECT_EQ(f.GetAtNum(1), 1);
  EXPECT_EQ(f.GetAtWgt(1), 1);
  EXPECT_EQ(f.GetAtCnt(1), 2);
  EXPECT_EQ(f.GetAtNum(2), 8);
  EXPECT_EQ(f.IsotopeVis(), ivSpecial);
  EXPECT_TRUE(f.UseDeuterium());
  EXPECT_FALSE(f.Transparent());
  EXPECT_FALSE(f.ShowAsText());
  EXPECT_EQ(f.Alignment(), taCenter);
  EXPECT_EQ(f.ColorTxt(), clBlack);
  EXPECT_EQ(f.ColorBkg(), clBtnFace);
  EXPECT_EQ(f.Search().Mass, 0.0);
  EXPECT_EQ(f.Search().Tolerance, 0.05);
  // Its text reads back unchanged.
  f.SetMolFormula(f.GetMolFormula());
  EXPECT_EQ(f.GetMolFormula(), "1H2 16O ");
}

TEST(MolForm, FormulaPropertyAndMasses) {
  TMolForm f;
  f.SetMolFormula("C6 H6");
  EXPECT_EQ(f.GetNumAtoms(), 2);
  // Unlabelled components use the average atomic weights, so the expected value is the plain sum
  // of 6 C and 6 H.
  EXPECT_DOUBLE_EQ(f.ChemMolWgt(), 6 * 12.01115 + 6 * 1.00797);
  EXPECT_EQ(f.NominalMolWgt(), 78);
  f.SetMolFormula("D2 O");
  EXPECT_EQ(f.GetAtNum(1), 1);
  EXPECT_EQ(f.GetAtWgt(1), 2);
  EXPECT_EQ(f.GetAtCnt(1), 2);
  EXPECT_EQ(f.NominalMolWgt(), 20);
  // The group count multiplies every count inside it: C 1 x 2 = 2 and H 3 x 2 = 6.
  f.SetMolFormula("(C H3)2 O");
  EXPECT_EQ(f.GetMolFormula(), "12C2 1H6 16O ");
  // The letters "CH" split at the capital because both pieces are symbols as written, giving C
  // with count 1, then H4; the 1 is written out because a mass number follows.
  f.SetMolFormula("CH4");  // methane, read as written
  EXPECT_EQ(f.GetMolFormula(), "12C1 1H4 ");
}

TEST(MolForm, BadTextLeavesFormulaAndRawText) {
  TMolForm f;
  f.SetName("Form1");
  f.SetMolFormula("C2 H6 O");
  const TFormulaRec before = f.Formula();
  // Each text fails for a different reason: an unknown symbol, an unclosed "(", 21 components (one
  // over the limit of 20), and a mass number above 300.
  for (const char* bad : {"C2 Xx", "(CH3", "H C N O F P S Cl Br I Na K Ca Mg Fe Cu Zn Mn Co Ni Se", "500C"}) {
    try {
      f.SetMolFormula(bad);
      ADD_FAILURE() << bad;
    } catch (const EQELCFormError& e) {
      // rfind at position 0 checks that the message begins with the control's name.
      EXPECT_EQ(e.Message().rfind("Component \"Form1\": ", 0), 0u) << e.Message();
    }
    EXPECT_THROW(f.ScanMolFormula(bad), EQELCFormError);
    EXPECT_THROW(f.ReadFromString(bad), EQELCFormError);
    // A failed parse must leave the formula and the raw text untouched, whichever of the three
    // entry points was used.
    EXPECT_EQ(f.Formula(), before);
    EXPECT_EQ(f.RawFormula(), "C2 H6 O");
  }
  // ScanMolFormula and ReadFromString keep the raw text.
  f.ScanMolFormula("N2");
  // ScanMolFormula replaces the formula, while ReadFromString below appends to it.
  EXPECT_EQ(f.GetMolFormula(), "14N2 ");
  f.ReadFromString("O2");
  EXPECT_EQ(f.GetMolFormula(), "14N2 16O2 ");
  EXPECT_EQ(f.RawFormula(), "C2 H6 O");
  f.Clear();
  EXPECT_EQ(f.GetNumAtoms(), 0);
  EXPECT_EQ(f.RawFormula(), "");
}

TEST(MolForm, ComponentAccessChecksRanges) {
  TMolForm f;  // H2 O
  EXPECT_EQ(f.GetAtNum(0), 0);
  EXPECT_EQ(f.GetAtNum(3), 0);
  EXPECT_EQ(f.GetAtCnt(-1), 0);
  // Each of these writes is outside its range, so the formula must come out unchanged.
  f.SetAtNum(3, 6);    // outside the components
  f.SetAtNum(1, 104);  // no element
  f.SetAtNum(1, 0);
  f.SetAtWgt(1, 301);
  f.SetAtWgt(1, 0);
  f.SetAtCnt(1, 65536);
  f.SetAtCnt(1, -1);
  EXPECT_EQ(f.GetMolFormula(), "1H2 16O ");
  f.SetAtNum(1, 6);
  f.SetAtWgt(1, 300);
  f.SetAtCnt(1, 65535);
  EXPECT_EQ(f.GetAtWgt(1), 300);
  EXPECT_EQ(f.GetAtCnt(1), 65535);
  // 300 x 65535 + 16 = 19660516, which still fits in int32_t.
  EXPECT_EQ(f.NominalMolWgt(), 300 * 65535 + 16);
  f.SetNumAtoms(0);
  f.SetNumAtoms(21);
  EXPECT_EQ(f.GetNumAtoms(), 2);
  f.SetNumAtoms(1);
  EXPECT_EQ(f.GetAtNum(2), 0);
  f.SetNumAtoms(2);  // the dropped component does not come back
  EXPECT_EQ(f.GetAtNum(2), 0);
  // The empty second component writes no text, only its trailing blank.
  EXPECT_EQ(f.GetMolFormula(), "300C65535  ");
  TFormulaRec bad = f.Formula();
  // An atomic number of 0 is refused by AddComponent, so SetFormula must throw.
  bad.AtNum[0] = 0;
  EXPECT_THROW(f.SetFormula(bad), EQELCFormError);
  f.SetFormula(ParseFormula("Fe2 O3"));
  EXPECT_EQ(f.GetMolFormula(), "56Fe2 16O3 ");
}

TEST(MolForm, CompareAndSearch) {
  TMolForm a, b;
  a.SetMolFormula("C2 H6 O");
  b.SetMolFormula("C2 H6");
  // C2H6O minus C2H6 leaves only O with a positive count, so the result is 1; the reverse gives 2,
  // and an O against an S gives -1.
  EXPECT_EQ(a.CompareTo(b), 1);
  EXPECT_EQ(b.CompareTo(a), 2);
  b.SetMolFormula("C2 H6 S");
  EXPECT_EQ(a.CompareTo(b), -1);
  a.InitFindFormula(18, 0.05, ParseFormula("H0 O0"), ParseFormula("H4 O2"));
  ASSERT_TRUE(a.FindFormulaNominalMass(false));
  EXPECT_EQ(a.GetMolFormula(), "1H2 16O ");
  // A further call finds nothing more, and the control keeps its last match.
  EXPECT_FALSE(a.FindFormulaNominalMass(false));
  EXPECT_EQ(a.GetMolFormula(), "1H2 16O ");  // the last match stays
  a.InitFindFormula(46.0419, 0.001, ParseFormula("C0 H0 O0"), ParseFormula("C3 H8 O2"));
  ASSERT_TRUE(a.FindFormulaExactMass(true));
  EXPECT_EQ(HillFormula(a.Formula()), "C2H6O");
  // Assign carries the search state along.
  b.Assign(&a);
  EXPECT_EQ(b.Formula(), a.Formula());
  EXPECT_EQ(b.Search().Counts, a.Search().Counts);
  // After Assign both searches continue from the same state, so they must yield the same result
  // and formula.
  EXPECT_EQ(b.FindFormulaExactMass(true), a.FindFormulaExactMass(true));
  EXPECT_EQ(b.Formula(), a.Formula());
}

TEST(MolForm, AssignCopiesSettings) {
  TMolForm a, b;
  a.SetMolFormula("13C H4");
  a.SetColorBkg(clYellow);
  a.SetColorTxt(clBlue);
  a.SetIsotopeVis(ivAlways);
  a.SetShowAsText(true);
  a.SetTransparent(true);
  a.SetUseDeuterium(false);
  a.SetAlignment(taRightJustify);
  b.Assign(&a);
  EXPECT_EQ(b.Formula(), a.Formula());
  EXPECT_EQ(b.RawFormula(), "13C H4");
  EXPECT_EQ(b.ColorBkg(), clYellow);
  EXPECT_EQ(b.ColorTxt(), clBlue);
  EXPECT_EQ(b.IsotopeVis(), ivAlways);
  EXPECT_TRUE(b.ShowAsText());
  EXPECT_TRUE(b.Transparent());
  EXPECT_FALSE(b.UseDeuterium());
  EXPECT_EQ(b.Alignment(), taRightJustify);
  TPanel p;
  // A TPanel is not a TMolForm, so Assign passes it to the platform, which throws.
  EXPECT_THROW(b.Assign(&p), EConvertError);
}

TEST(MolForm, HeightFollowsTheSmallFont) {
  TDrawn d("H2O");
  TBitmap probe(1, 1);
  probe.Canvas().Font().Assign(&d.form.Font());
  // The small size is round(0.8 x 14) + 1 = 11 + 1 = 12.
  probe.Canvas().Font().SetSize(int32_t(std::nearbyint(0.8 * 14)) + 1);
  EXPECT_EQ(d.form.Height(), 2 * probe.Canvas().TextHeight("M"));
}

TEST(MolForm, IsotopeMassesAreSuperscriptsAndCountsSubscripts) {
  // "13C H4" with ivSpecial: the 13 is raised above the symbol, H's 1 is not
  // drawn; the 4 sits low.
  TDrawn labelled("13C1 H4"), plain("C H4");
  const TBox l = PixelsOf(labelled.form, clRed), p = PixelsOf(plain.form, clRed);
  ASSERT_FALSE(l.Empty());
  ASSERT_FALSE(p.Empty());
  // The raised 13 makes the labelled formula reach higher, while its bottom still comes from the
  // subscript 4.
  EXPECT_LT(l.top, p.top);                 // the superscript reaches higher
  EXPECT_EQ(l.bottom, p.bottom);           // the subscript 4 is the lowest in both
  EXPECT_GT(l.right - l.left, p.right - p.left);
  const int H = labelled.form.Height();
  // The superscript lies in the top fifth of the height and the subscript below the middle.
  EXPECT_LT(l.top, H / 5);
  EXPECT_GT(p.bottom, H / 2);
  // ivAlways writes H's 1 too; ivNone writes no mass at all.
  TDrawn always("13C1 H4");
  always.form.SetIsotopeVis(ivAlways);
  // ivAlways also draws H's mass number, which widens the strip; ivNone must match a formula with
  // no labels at all.
  EXPECT_GT(always.form.DrawnWidth(), labelled.form.DrawnWidth());
  always.form.SetIsotopeVis(ivNone);
  EXPECT_EQ(always.form.DrawnWidth(), plain.form.DrawnWidth());
}

TEST(MolForm, DeuteriumDrawnAsDOrAsLabelledHydrogen) {
  TDrawn d("D2 O");
  const int with_d = d.form.DrawnWidth();
  const TBox a = PixelsOf(d.form, clRed);
  d.form.SetUseDeuterium(false);  // drawn as 2H2O
  const TBox b = PixelsOf(d.form, clRed);
  EXPECT_GT(d.form.DrawnWidth(), with_d);
  // Drawn as 2H, the raised 2 reaches above the top of a plain D.
  EXPECT_LT(b.top, a.top);
  // The same formula written as 2H2 O draws the same.
  TDrawn h("2H2 O");
  h.form.SetUseDeuterium(false);
  // Both formulas hold hydrogen of mass 2, so their pictures must match pixel for pixel.
  EXPECT_EQ(h.form.Surface().Pixels(), d.form.Surface().Pixels());
}

TEST(MolForm, Alignment) {
  TDrawn d("C6 H12 O6", 240);
  const int strip = d.form.DrawnWidth(), W = d.form.Width();
  d.form.SetAlignment(taLeftJustify);
  const TBox left = PixelsOf(d.form, clRed);
  d.form.SetAlignment(taRightJustify);
  const TBox right = PixelsOf(d.form, clRed);
  d.form.SetAlignment(taCenter);
  const TBox centre = PixelsOf(d.form, clRed);
  EXPECT_LE(left.left, 3);
  EXPECT_GE(right.right, W - 4);
  EXPECT_LT(right.right, W);
  // Moving from left to right alignment shifts the picture by the free width, W - 2 - strip.
  EXPECT_EQ(right.left - left.left, W - 2 - strip);
  EXPECT_NEAR((centre.left + centre.right) / 2.0, W / 2.0, 3);
  // A strip wider than the control: right alignment keeps the end, left the start.
  TDrawn narrow("C6 H12 O6", 30);
  narrow.form.SetAlignment(taRightJustify);
  // A 30-pixel control is narrower than the strip, yet right alignment must still show glyphs.
  EXPECT_FALSE(PixelsOf(narrow.form, clRed).Empty());
}

TEST(MolForm, TransparentKeepsWhatLiesBeneath) {
  TDrawn d("C6 H6");
  d.form.SetTransparent(true);
  // Lime painted on the canvas before the repaint stands for what lies beneath a transparent
  // control.
  TCanvas& c = d.form.Canvas();
  c.Brush().SetColor(clLime);
  c.FillRect(Rect(0, 0, d.form.Width(), d.form.Height()));
  d.form.Repaint();
  const TBitmap& s = d.form.Surface();
  int text = 0, beneath = 0, other = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const TColor p = s.Pixel(x, y);
      (p == clRed ? text : p == clLime ? beneath : other)++;
    }
  EXPECT_GT(text, 20);
  EXPECT_GT(beneath, text);
  // No third colour may appear: a transparent control leaves non-glyph pixels alone and draws
  // glyphs in pure red.
  EXPECT_EQ(other, 0);
  // Opaque, the background colour covers everything else.
  d.form.SetTransparent(false);
  d.form.Repaint();
  // When opaque, the white background replaces all of the lime.
  EXPECT_TRUE(PixelsOf(d.form, clLime).Empty());
  EXPECT_FALSE(PixelsOf(d.form, clWhite).Empty());
}

TEST(MolForm, ShowAsTextDrawsTheRawText) {
  TDrawn d("C6H6");
  d.form.SetShowAsText(true);
  TBitmap probe(1, 1);
  probe.Canvas().Font().Assign(&d.form.Font());
  // The raw text is drawn at the full font size with no sub- or superscripts, so its width equals
  // the plain text width.
  EXPECT_EQ(d.form.DrawnWidth(), probe.Canvas().TextWidth("C6H6"));
  // Invisible controls draw nothing.
  d.form.SetVisible(false);
  d.form.Canvas().Brush().SetColor(clLime);
  d.form.Canvas().FillRect(Rect(0, 0, d.form.Width(), d.form.Height()));
  // The lime fill must survive the repaint, with no red drawn on top of it.
  d.form.Repaint();
  EXPECT_TRUE(PixelsOf(d.form, clRed).Empty());
}
