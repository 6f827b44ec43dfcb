// TMolForm: properties, formula editing, search and drawing.
#include <qel/chem/cform/cform.h>

#include <cmath>

#include <qel/base/qelbase/errors.h>
#include <qel/chem/cdata/cdata.h>

namespace QEL_cform {

using namespace QEL_platform;

// Starts as water, H (weight 1, count 2) and O (weight 16, count 1). raw_text_ is set to match, so
// text mode and component mode show the same formula.
TMolForm::TMolForm(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 120, 28);
  // Water: two components that always fit.
  (void)AddComponent(formula_, 1, 1, 2);
  (void)AddComponent(formula_, 8, 16, 1);
  raw_text_ = "H2O";
}

// Validates into a fresh record, so a bad component, or more than MaxFormulaComponents of them,
// throws with its 1-based index and leaves formula_ untouched. raw_text_ is not updated.
void TMolForm::SetFormula(const TFormulaRec& Value) {
  TFormulaRec checked;
  for (int32_t k = 0; k < Value.NAtoms; ++k) {
    if (k >= MaxFormulaComponents ||
        !AddComponent(checked, Value.AtNum[size_t(k)], Value.AtWgt[size_t(k)], Value.AtCnt[size_t(k)]))
      throw EQELCFormError(QEL_qelbase::ComponentMessage(this, "invalid component " + std::to_string(k + 1)));
  }
  formula_ = checked;
  Redraw();
}

void TMolForm::SetNumAtoms(int32_t Value) {
  // Ignores out-of-range or unchanged counts.
  if (Value < 1 || Value > MaxFormulaComponents || Value == formula_.NAtoms) return;
  // Components dropped now must not come back as stale values later.
  for (int32_t k = Value; k < MaxFormulaComponents; ++k) {
    formula_.AtNum[size_t(k)] = 0;
    formula_.AtWgt[size_t(k)] = 0;
    formula_.AtCnt[size_t(k)] = 0;
  }
  formula_.NAtoms = Value;
  Redraw();
}

// K is 1-based; any K outside 1..NAtoms reads as 0.
int32_t TMolForm::GetAtNum(int32_t K) const {
  return K >= 1 && K <= formula_.NAtoms ? formula_.AtNum[size_t(K - 1)] : 0;
}

int32_t TMolForm::GetAtWgt(int32_t K) const {
  return K >= 1 && K <= formula_.NAtoms ? formula_.AtWgt[size_t(K - 1)] : 0;
}

int32_t TMolForm::GetAtCnt(int32_t K) const {
  return K >= 1 && K <= formula_.NAtoms ? formula_.AtCnt[size_t(K - 1)] : 0;
}

// Unlike SetFormula, these setters silently ignore a K or value out of range instead of throwing;
// the range check also makes the narrowing cast lossless.
void TMolForm::SetAtNum(int32_t K, int32_t Z) {
  if (K < 1 || K > formula_.NAtoms || Z < 1 || Z > QEL_CData::MaxAtomicNumber) return;
  formula_.AtNum[size_t(K - 1)] = uint8_t(Z);
  Redraw();
}

void TMolForm::SetAtWgt(int32_t K, int32_t Weight) {
  if (K < 1 || K > formula_.NAtoms || Weight < 1 || Weight > MaxIsotopeMass) return;
  formula_.AtWgt[size_t(K - 1)] = uint16_t(Weight);
  Redraw();
}

void TMolForm::SetAtCnt(int32_t K, int32_t Count) {
  if (K < 1 || K > formula_.NAtoms || Count < 0 || Count > MaxComponentCount) return;
  formula_.AtCnt[size_t(K - 1)] = uint16_t(Count);
  Redraw();
}

// Parses into a local record and commits both raw_text_ and formula_ only on success.
void TMolForm::SetMolFormula(const std::string& Text) {
  TFormulaRec parsed;
  std::string error;
  if (!TryParseFormula(Text, true, parsed, error))
    throw EQELCFormError(QEL_qelbase::ComponentMessage(this, error));
  raw_text_ = Text;
  formula_ = parsed;
  Redraw();
}

// Parses straight into formula_ and leaves raw_text_ as it was, so text mode keeps showing the old
// text.
void TMolForm::ScanMolFormula(const std::string& Text) {
  std::string error;
  if (!TryParseFormula(Text, true, formula_, error)) throw EQELCFormError(QEL_qelbase::ComponentMessage(this, error));
  Redraw();
}

// Appends the components parsed from Text to the current formula rather than replacing it.
void TMolForm::ReadFromString(const std::string& Text) {
  std::string error;
  if (!TryAppendFormula(formula_, Text, error)) throw EQELCFormError(QEL_qelbase::ComponentMessage(this, error));
  Redraw();
}

void TMolForm::Clear() {
  formula_ = TFormulaRec();
  raw_text_.clear();
  Redraw();
}

// Must precede FindFormula. search_ keeps the search state that successive FindFormula calls
// advance.
void TMolForm::InitFindFormula(double Mass, double Tolerance, const TFormulaRec& MinRec, const TFormulaRec& MaxRec) {
  search_.Init(Mass, Tolerance, MinRec, MaxRec);
}

// On success the candidate replaces formula_ (raw_text_ stays). The control redraws even when
// nothing was found.
bool TMolForm::FindFormula(bool Exact, bool CheckRule) {
  TFormulaRec found;
  const bool ok = search_.FindNext(Exact, CheckRule, found);
  if (ok) formula_ = found;
  Redraw();
  return ok;
}

// This and the property setters below return early on an unchanged value, so setting a property to
// its current value causes no redraw.
void TMolForm::SetColorBkg(TColor Value) {
  if (Value == color_bkg_) return;
  color_bkg_ = Value;
  Redraw();
}

void TMolForm::SetColorTxt(TColor Value) {
  if (Value == color_txt_) return;
  color_txt_ = Value;
  Redraw();
}

void TMolForm::SetIsotopeVis(TIsotVisib Value) {
  if (Value == isotope_vis_) return;
  isotope_vis_ = Value;
  Redraw();
}

void TMolForm::SetShowAsText(bool Value) {
  if (Value == show_as_text_) return;
  show_as_text_ = Value;
  Redraw();
}

void TMolForm::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  Redraw();
}

void TMolForm::SetUseDeuterium(bool Value) {
  if (Value == use_deuterium_) return;
  use_deuterium_ = Value;
  Redraw();
}

void TMolForm::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  Redraw();
}

void TMolForm::Assign(const TPersistent* Source) {
  // Copies all state, including the search progress in search_; other source types go to the base
  // class.
  if (const auto* other = dynamic_cast<const TMolForm*>(Source)) {
    formula_ = other->formula_;
    raw_text_ = other->raw_text_;
    search_ = other->search_;
    color_bkg_ = other->color_bkg_;
    color_txt_ = other->color_txt_;
    isotope_vis_ = other->isotope_vis_;
    show_as_text_ = other->show_as_text_;
    transparent_ = other->transparent_;
    use_deuterium_ = other->use_deuterium_;
    alignment_ = other->alignment_;
    Redraw();
    return;
  }
  TGraphicControl::Assign(Source);
}

void TMolForm::AssignTo(TPersistent* Dest) const {
  // Delegates to the destination's Assign so that the copying lives in one place.
  if (auto* other = dynamic_cast<TMolForm*>(Dest)) {
    other->Assign(this);
    return;
  }
  TGraphicControl::AssignTo(Dest);
}

// ---------------------------------------------------------------------------
// Drawing.

void TMolForm::Redraw() {
  // A transparent control asks for a later repaint with Invalidate, while an opaque one repaints
  // at once with Repaint.
  if (transparent_) {
    Invalidate();
  } else {
    Repaint();
  }
}

namespace {

// The size of counts and mass numbers for a font of size S.
int32_t SmallSize(int32_t S) { return int32_t(std::nearbyint(0.8 * S)) + 1; }

// Writes Text at (X, Y) in size Size on the canvases that are there and
// returns its width.
int32_t Put(TCanvas& Measure, TCanvas* Text, TCanvas* Mask, int32_t X, int32_t Y, int32_t Size,
            const std::string& S) {
  // Measure always gets the size, so widths come out right even when Text and Mask are null, as in
  // DrawnWidth.
  Measure.Font().SetSize(Size);
  // The same string goes at the same spot on both canvases, so the mask lines up with the coloured
  // text.
  for (TCanvas* c : {Text, Mask}) {
    if (!c) continue;
    c->Font().SetSize(Size);
    c->TextOut(X, Y, S);
  }
  return Measure.TextWidth(S);
}

}  // namespace

// One pass serves both measuring (null canvases) and drawing. x starts at 1 and the return value
// is x after the last glyph. Mass numbers sit at y 0 in the small size, symbols at H/5, and counts
// at H/4 + small, shown only when above 1. For ¹³C₂ under ivSpecial the output is "13", "C", "2".
int32_t TMolForm::Layout(TCanvas& Measure, TCanvas* Text, TCanvas* Mask, int32_t H) {
  const int32_t size = Font().Size(), small = SmallSize(size);
  int32_t x = 1;
  if (show_as_text_) return x + Put(Measure, Text, Mask, x, H / 5, size, raw_text_);
  for (int32_t k = 0; k < formula_.NAtoms; ++k) {
    const int32_t z = formula_.AtNum[size_t(k)], w = formula_.AtWgt[size_t(k)], n = formula_.AtCnt[size_t(k)];
    // Components with a zero count take no space.
    if (n <= 0) continue;
    const bool deuterium = use_deuterium_ && z == QEL_CData::kHydrogen && w == 2;
    if (!deuterium) {
      // A weight other than the nominal one, e.g. 13 for carbon (nominal 12), counts as special.
      const bool special = w != QEL_CData::IntAtWeight(z);
      if (isotope_vis_ == ivAlways || (isotope_vis_ == ivSpecial && special))
        x += Put(Measure, Text, Mask, x, 0, small, std::to_string(w));
    }
    x += Put(Measure, Text, Mask, x, H / 5, size, deuterium ? "D" : QEL_CData::CElemSymb(z));
    if (n > 1) x += Put(Measure, Text, Mask, x, H / 4 + small, small, std::to_string(n));
  }
  return x;
}

// Lays out on a 1×1 scratch canvas with the control's font; the 1 removed is the leading margin x
// starts from.
int32_t TMolForm::DrawnWidth() {
  TBitmap scratch(1, 1);
  scratch.Canvas().Font().Assign(&Font());
  return Layout(scratch.Canvas(), nullptr, nullptr, Height()) - 1;
}

void TMolForm::Paint() {
  // Hidden controls are painted only at design time.
  if (!Visible() && !IsDesigning()) return;
  {
    TBitmap scratch(1, 1);
    scratch.Canvas().Font().Assign(&Font());
    scratch.Canvas().Font().SetSize(SmallSize(Font().Size()));
    // The control sets its height to twice the height of "M" in the small font.
    const int32_t height = 2 * scratch.Canvas().TextHeight("M");
    if (height != Height()) SetHeight(height);
  }
  TCanvas& canvas = Canvas();
  const int32_t W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  // A transparent control uses a black background. ORing black onto the masked destination leaves
  // it unchanged, so only the glyphs show.
  const TColor background = transparent_ ? clBlack : color_bkg_;

  // The strip is drawn twice: in colour on the background, and as a mask of
  // black glyphs on white that lets a transparent control keep what lies
  // beneath the spaces between them.
  TBitmap text(2 * W, H), mask(2 * W, H);
  // Both bitmaps are twice the control width, so a formula longer than the control is clipped at
  // 2·W.
  for (TBitmap* b : {&text, &mask}) {
    TCanvas& c = b->Canvas();
    c.Brush().SetColor(b == &text ? background : clWhite);
    c.FillRect(Rect(0, 0, b->Width(), H));
    c.Brush().SetStyle(bsClear);
    c.Font().Assign(&Font());
    c.Font().SetColor(b == &text ? color_txt_ : clBlack);
  }
  const int32_t end = Layout(text.Canvas(), &text.Canvas(), &mask.Canvas(), H);
  // Width of the drawn columns after the 1-pixel margin: end 61 gives strip 60, taken from columns
  // 1..60.
  const int32_t strip = std::min(end, 2 * W) - 1;

  int32_t left = 1;  // where the strip's first column lands on the control
  // With W = 100 and strip 60, right alignment puts the strip at 39..98 and centring at 20..79.
  if (alignment_ == taRightJustify) left = W - 1 - strip;
  if (alignment_ == taCenter) left = (W - strip) / 2;

  TBitmap result(W, H), result_mask(W, H);
  result.Canvas().Brush().SetColor(background);
  result.Canvas().FillRect(Rect(0, 0, W, H));
  // An empty formula ends at x = 1, so strip is 0 and nothing is copied.
  if (strip > 0) {
    const TRect from = Rect(1, 0, 1 + strip, H), to = Rect(left, 0, left + strip, H);
    result.Canvas().CopyRect(to, text.Canvas(), from);
    result_mask.Canvas().CopyRect(to, mask.Canvas(), from);
  }
  // The canvas copy mode is saved here and restored after drawing.
  const TCopyMode mode = canvas.CopyMode();
  if (transparent_) {
    // The AND pass turns glyph pixels black and keeps the destination under white. The OR pass
    // then adds the coloured glyphs, which the black background leaves unchanged.
    canvas.SetCopyMode(cmSrcAnd);
    canvas.Draw(0, 0, result_mask);
    canvas.SetCopyMode(cmSrcPaint);
    canvas.Draw(0, 0, result);
  } else {
    canvas.SetCopyMode(cmSrcCopy);
    canvas.Draw(0, 0, result);
  }
  canvas.SetCopyMode(mode);
}

}  // namespace QEL_cform
