// TMolForm: a control that holds one molecular formula, reads and writes it
// as text, gives its masses, compares it with another, searches formulas of
// a given mass, and draws it with subscript counts and superscript isotope
// mass numbers.
//
// The formula is a TFormulaRec (formula.h): parsing, writing, the masses and
// the comparison are those of formula.h, and their limits apply: at most 20
// components, isotope mass numbers up to 300, counts up to 65535. Text that
// cannot be read raises EQELCFormError and leaves the formula and the raw
// text as they were.
//
// Drawing happens off-screen: the formula is laid out on a strip twice the
// control's width (what lies beyond is cut), aligned left, right or centred
// (a strip wider than the control loses its right part, its left part, or
// both sides equally), and copied onto the control; a transparent control
// changes only the pixels of the glyphs. The height follows the font: twice
// the height of "M" in the small size used for counts and mass numbers,
// round(0.8 * size) + 1.
#pragma once

#include <cstdint>
#include <string>

#include <qel/chem/cform/formula.h>
#include <qel/chem/cform/formula_search.h>
#include <qel/platform/controls/controls.h>

namespace QEL_cform {

// When isotope mass numbers are drawn: never, for components whose mass
// number differs from the element's nominal weight, or always.
enum TIsotVisib : uint8_t { ivNone, ivSpecial, ivAlways };

class TMolForm : public QEL_platform::TGraphicControl {
 public:
  // 120 x 28 pixels, formula H2O (1H2 16O), target mass 0, tolerance 0.05.
  explicit TMolForm(QEL_platform::TComponent* AOwner = nullptr);

  // The formula record itself.
  const TFormulaRec& Formula() const { return formula_; }
  // Replaces the formula (the raw text is not changed); records that
  // AddComponent would refuse raise EQELCFormError.
  void SetFormula(const TFormulaRec& Value);

  // Components are numbered 1..GetNumAtoms(); reads outside give 0 and
  // refused writes change nothing. The number of components accepts 1..20
  // (new components are empty); an atomic number 1..103; a mass number
  // 1..300; a count 0..65535.
  int32_t GetNumAtoms() const { return formula_.NAtoms; }
  void SetNumAtoms(int32_t Value);
  int32_t GetAtNum(int32_t K) const;
  void SetAtNum(int32_t K, int32_t Z);
  int32_t GetAtWgt(int32_t K) const;
  void SetAtWgt(int32_t K, int32_t Weight);
  int32_t GetAtCnt(int32_t K) const;
  void SetAtCnt(int32_t K, int32_t Count);

  // The formula as text of mode 1 ("1H2 16O "); setting it parses the text
  // with groups and keeps it as the raw text that ShowAsText draws.
  std::string GetMolFormula() const { return AsString(1); }
  void SetMolFormula(const std::string& Text);
  const std::string& RawFormula() const { return raw_text_; }
  // Parses Text with groups into the formula; the raw text stays.
  void ScanMolFormula(const std::string& Text);
  // Appends the components of Text (no groups) to the formula; the raw
  // text stays.
  void ReadFromString(const std::string& Text);
  std::string AsString(int32_t Mode) const { return FormulaAsString(formula_, Mode); }
  static std::string ChemElem(int32_t Z, int32_t Weight, int32_t Mode, int32_t Count) {
    return QEL_cform::ChemElem(Z, Weight, Mode, Count);
  }
  // CompareFormulas of this formula and Other's.
  int32_t CompareTo(const TMolForm& Other) const { return CompareFormulas(formula_, Other.formula_); }
  // Empties the formula and the raw text.
  void Clear();

  double ChemMolWgt() const { return QEL_cform::ChemMolWgt(formula_); }
  double ExactMolWgt() const { return QEL_cform::ExactMolWgt(formula_); }
  int32_t NominalMolWgt() const { return QEL_cform::NominalMolWgt(formula_); }

  // The formula search (formula_search.h). On a match the formula becomes
  // MaxRec's components with the matching counts; either way the control
  // repaints.
  void InitFindFormula(double Mass, double Tolerance, const TFormulaRec& MinRec, const TFormulaRec& MaxRec);
  bool FindFormulaNominalMass(bool CheckRule) { return FindFormula(false, CheckRule); }
  bool FindFormulaExactMass(bool CheckRule) { return FindFormula(true, CheckRule); }
  const TFormulaSearch& Search() const { return search_; }

  QEL_platform::TColor ColorBkg() const { return color_bkg_; }
  void SetColorBkg(QEL_platform::TColor Value);
  QEL_platform::TColor ColorTxt() const { return color_txt_; }
  void SetColorTxt(QEL_platform::TColor Value);
  TIsotVisib IsotopeVis() const { return isotope_vis_; }
  void SetIsotopeVis(TIsotVisib Value);
  bool ShowAsText() const { return show_as_text_; }
  void SetShowAsText(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  bool UseDeuterium() const { return use_deuterium_; }
  void SetUseDeuterium(bool Value);
  QEL_platform::TAlignment Alignment() const { return alignment_; }
  void SetAlignment(QEL_platform::TAlignment Value);

  void ShowIt() { Redraw(); }
  // The width in pixels of the drawn strip, from x = 1 to the end of the
  // last text, for the current font and settings.
  int32_t DrawnWidth();

  // Copies every setting, the formula, the raw text and the search state
  // from another TMolForm; other sources go to the platform.
  void Assign(const QEL_platform::TPersistent* Source) override;

 protected:
  void AssignTo(QEL_platform::TPersistent* Dest) const override;
  void Paint() override;

 private:
  bool FindFormula(bool Exact, bool CheckRule);
  // Repaints now, or through invalidation when transparent.
  void Redraw();
  // Lays out the formula from x = 1; draws on Text and Mask when given.
  // Returns the x after the last text.
  int32_t Layout(QEL_platform::TCanvas& Measure, QEL_platform::TCanvas* Text, QEL_platform::TCanvas* Mask,
                 int32_t Height);

  TFormulaRec formula_;
  std::string raw_text_;
  TFormulaSearch search_;
  QEL_platform::TColor color_bkg_ = QEL_platform::clBtnFace;
  QEL_platform::TColor color_txt_ = QEL_platform::clBlack;
  TIsotVisib isotope_vis_ = ivSpecial;
  bool show_as_text_ = false;
  bool transparent_ = false;
  bool use_deuterium_ = true;
  QEL_platform::TAlignment alignment_ = QEL_platform::taCenter;
};

}  // namespace QEL_cform
