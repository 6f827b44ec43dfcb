// TChemGraph: properties, painting, bonds, labels and the mouse mapping.
#include <qel/chem/chemgrph/chemgrph.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <qel/chem/cdata/cdata.h>

namespace QEL_ChemGrph {

using namespace QEL_platform;
using QEL_cstruct::TCTab;
using QEL_cstruct::btAromatic, QEL_cstruct::btDouble, QEL_cstruct::btSingle;
using QEL_CData::kCarbon, QEL_CData::kNitrogen, QEL_CData::kOxygen, QEL_CData::kPhosphorus, QEL_CData::kSulfur;

namespace {

// Bits 0..25 of an atom's display word hold its own colour; bits 28..30 hold the visibility
// attribute.
constexpr uint32_t kOwnColourMask = 0x3FFFFFFu;
// When this top bit is set, DispElemSymb draws the label in the structure colour and ignores the
// atom's own colour bits.
constexpr uint32_t kUseStructureColour = 0x80000000u;

// std::nearbyint rounds in the current rounding mode, which by default is half to even: 2.5 gives
// 2 and 3.5 gives 4.
int32_t RoundPx(double v) { return int32_t(std::nearbyint(v)); }

// Label length of one bond end as the display mode sees it.
int32_t EndLabelLength(const TChemGraph& G, int32_t a, TCGDispMode Mode) {
  const TCTab& t = G.Structure();
  std::string text;
  // The lengths follow the labels DrawMolRaw draws. A bond end makes room only where the mode
  // shows a label: charged atoms in skeleton mode, and non-carbon or charged atoms in hetero mode.
  switch (Mode) {
    case dmSkeleton:
      return t.GetCharge(a) != 0 ? G.ConstructElemSymb(a, text) : 0;
    case dmHeteroOnly:
      return t.GetAtNum(a) != kCarbon || t.GetCharge(a) != 0 ? G.ConstructElemSymb(a, text) : 0;
    case dmAllAtoms:
      return G.ConstructElemSymb(a, text);
    case dmNumbers:
      return a <= 9 ? 1 : 2;
  }
  // Reached only for a mode value outside the enum, which then leaves no room at either end.
  return 0;
}

// Moves the end (x, y) towards (ox, oy) out of its label box (w, h).
void PullBack(int32_t& x, int32_t& y, int32_t ox, int32_t oy, int32_t w, int32_t h) {
  // An unlabelled end stays on the atom.
  if (w == 0 && h == 0) return;
  const int32_t dx = ox - x, dy = oy - y;
  // Coincident ends give no direction to move in.
  if (dx == 0 && dy == 0) return;
  if (dx == 0) {
    y += dy > 0 ? h : -h;
  } else if (dy == 0) {
    x += dx > 0 ? w : -w;
  } else if (std::abs(double(dx)) * h < std::abs(double(dy)) * w) {
    // The bond leaves the box through its top or bottom.
    const int32_t ny = y + (dy > 0 ? h : -h);
    x = RoundPx(x + double(ny - y) * dx / dy);
    y = ny;
  } else {
    // For the end (0,0), the other end (20,5) and a box of w=6, h=4: 20*4=80 >= 5*6=30, so x
    // becomes 6 and y = round(6*5/20 = 1.5) = 2.
    const int32_t nx = x + (dx > 0 ? w : -w);
    y = RoundPx(y + double(nx - x) * dy / dx);
    x = nx;
  }
}

void Line(TCanvas& C, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  C.MoveTo(x1, y1);
  C.LineTo(x2, y2);
}

// A lone atom (an ion, a hydride, a salt's partner) shows all its hydrogens
// and its charge, as a formula: hydrogen first for the chalcogens and
// halogens (H2O, H2S, HCl), after the symbol otherwise (NH4+, CH4, BH4-);
// with an isotope label the hydrogens follow it (18OH2).
std::string LoneAtomLabel(int32_t Z, const std::string& Symbol, bool Isotope, int32_t H, int32_t Charge) {
  // Zero or negative counts add no hydrogen, one adds "H", and four add "H4".
  const std::string h = H <= 0 ? "" : H == 1 ? "H" : "H" + std::to_string(H);
  // These are the atomic numbers of O, S, Se and Te and of F, Cl, Br and I. With an isotope label
  // the hydrogens always follow the symbol.
  const bool hydrogenFirst = !Isotope && (Z == 8 || Z == 16 || Z == 34 || Z == 52 || Z == 9 || Z == 17 ||
                                          Z == 35 || Z == 53);
  std::string label = hydrogenFirst ? h + Symbol : Symbol + h;
  if (Charge != 0) {
    // A magnitude of 1 is left unwritten: +1 gives "+", -2 gives "2-". So Z=7, H=4, charge 1 gives
    // "NH4+", and Z=8, H=2 gives "H2O".
    const int32_t m = Charge < 0 ? -Charge : Charge;
    label += (m > 1 ? std::to_string(m) : "") + (Charge > 0 ? "+" : "-");
  }
  return label;
}

}  // namespace

std::string ElemLabel(const TCTab& Tab, int32_t a) {
  const int32_t Z = Tab.GetAtNum(a);
  // An isotope label shows its mass number in front, as chemists write 2H
  // and 13C; atoms of the element's nominal mass (or none) show the symbol.
  const int32_t mass = Tab.GetAtWeight(a);
  // A mass of 0 means no isotope is set.
  const bool isotope = mass != 0 && mass != QEL_CData::IntAtWeight(Z);
  std::string label = isotope ? std::to_string(mass) : "";
  label += QEL_CData::CElemSymb(Z);
  const int32_t charge = Tab.GetCharge(a);
  // A lone hydrogen takes the bonded path below, where it can only get a "+" or "-".
  if (Tab.GetNBonds(a) == 0 && Z != 1) return LoneAtomLabel(Z, label, isotope, Tab.NrHAtoms(a), charge);
  int32_t bonds = 0;
  // Sums the type value of each occupied connection slot, not the count of neighbours.
  for (int32_t k = 1; k <= QEL_cstruct::MaxConn; ++k)
    if (Tab.GetConnTo(a, k) != 0) bonds += Tab.GetTypConn(a, k);
  // Packs charge and bond sum into one key. A neutral N with one single bond gives 1, so "NH2". N+
  // with three single bonds gives 13, so "NH+". O- with one bond gives -9, so "O-".
  const int32_t code = 10 * charge + bonds;
  const char* suffix = "";
  if (Z == kNitrogen || Z == kPhosphorus) {
    switch (code) {
      case 0: suffix = "H3"; break;
      case 1: suffix = "H2"; break;
      case 2: suffix = "H"; break;
      case 10: suffix = "H4+"; break;
      case 11: suffix = "H3+"; break;
      case 12: suffix = "H2+"; break;
      case 13: suffix = "H+"; break;
      case 14: suffix = "+"; break;
      case -9: suffix = "H-"; break;
      case -8: case -7: suffix = "-"; break;
      // Keys not listed, such as 3 for a neutral N with three bonds, leave the bare symbol.
      default: break;
    }
  } else if (Z == kOxygen || Z == kSulfur) {
    switch (code) {
      case 1: suffix = "H"; break;
      case 11: suffix = "H2+"; break;
      case 12: suffix = "H+"; break;
      case -9: case -8: suffix = "-"; break;
      default: break;
    }
  } else if (charge == -1) {
    suffix = "-";
  } else if (charge == 1) {
    suffix = "+";
  }
  return label + suffix;
}

// The control owns the table. The handler routes every change of the table to a repaint.
TChemGraph::TChemGraph(TComponent* AOwner) : TGraphicControl(AOwner), structure_(new TCTab(nullptr)) {
  structure_->OnChange = [this](TObject* Sender) { StructureHasChanged(Sender); };
  SetBounds(0, 0, 300, 200);
  Canvas().Font().SetName("Courier New");
  Canvas().Font().SetSize(14);
  Canvas().Font().SetStyle({});
  // The field starts true, so nothing paints during construction. Setting it directly, rather than
  // through the setter, triggers no repaint here.
  suppress_paint_ = false;
}

TChemGraph::~TChemGraph() {
  // Detaching the handler first means deleting the table cannot call back into this control.
  structure_->OnChange = nullptr;
  delete structure_;
}

void TChemGraph::Redraw() { Repaint(); }

#define QEL_CG_SETTER(Name, field, Type) \
  void TChemGraph::Name(Type Value) {    \
    if (field == Value) return;          \
    field = Value;                       \
    Redraw();                            \
  }
// Each setter stores the value only when it differs, and then repaints.
QEL_CG_SETTER(SetColorBakG, color_bkg_, TColor)
QEL_CG_SETTER(SetMolColor, color_structure_, TColor)
QEL_CG_SETTER(SetFrameStyle, frame_style_, TFrameStyle)
QEL_CG_SETTER(SetMaxbondleng, max_bond_leng_, int32_t)
QEL_CG_SETTER(SetDispMode, display_mode_, TCGDispMode)
QEL_CG_SETTER(SetDrawAsIs, draw_as_is_, bool)
#undef QEL_CG_SETTER

void TChemGraph::SetColorScheme(TColorScheme Value) {
  if (color_scheme_ == Value) return;
  color_scheme_ = Value;
  // Only the BWG scheme uses fixed grey and white; other schemes use the system button colours.
  // The dark edge colour is not touched.
  const bool bwg = Value == QEL_qelbase::csBWG;
  color_shadow_ = bwg ? TColor(0x808080) : clBtnShadow;
  color_highlight_ = bwg ? TColor(0xFFFFFF) : clBtnHighlight;
  Redraw();
}

void TChemGraph::SetSuppressPaint(bool Value) {
  const bool was = suppress_paint_;
  suppress_paint_ = Value;
  // Only the change from suppressed to unsuppressed repaints; suppressing never does.
  if (was && !Value) Redraw();
}

void TChemGraph::SetAtColor(int32_t a, TColor Colour) {
  if (a < 1 || a > structure_->NAtoms()) return;
  QEL_cstruct::CTElem e = structure_->GetAtomEntries(a);
  // Keeps only the visibility bits. This clears bit 31, so the atom now uses the colour just
  // stored.
  e.DispWord = (e.DispWord & 0x70000000u) | (uint32_t(Colour) & kOwnColourMask);
  structure_->SetAtomEntries(a, e);  // fires OnChange, which repaints
}

TColor TChemGraph::GetAtColor(int32_t a) const {
  // Out-of-range atoms give 0, which is indistinguishable from a black own colour.
  if (a < 1 || a > structure_->NAtoms()) return 0;
  return TColor(structure_->GetAtomEntries(a).DispWord & kOwnColourMask);
}

void TChemGraph::SetVisAttrib(int32_t a, uint8_t Value) {
  // Larger values would spill into the bit that selects the structure colour.
  if (a < 1 || a > structure_->NAtoms() || Value > 7) return;
  QEL_cstruct::CTElem e = structure_->GetAtomEntries(a);
  // Clears bits 28..30 but keeps the colour and the structure-colour bit. For example, Value 5
  // (bold and italic) sets 0x50000000.
  e.DispWord = (e.DispWord & 0x8FFFFFFFu) | (uint32_t(Value) << 28);
  structure_->SetAtomEntries(a, e);
}

uint8_t TChemGraph::GetVisAttrib(int32_t a) const {
  if (a < 1 || a > structure_->NAtoms()) return 0;
  return uint8_t((structure_->GetAtomEntries(a).DispWord >> 28) & 7);
}

void TChemGraph::StructureHasChanged(TObject*) { Redraw(); }

void TChemGraph::MoveOverStruct(int32_t ClosestAtom, double Dist, TShiftState Shift, double rMousePosX,
                                double rMousePosY) {
  // Fires only when a handler is assigned.
  if (OnMoveOverStruct) OnMoveOverStruct(this, ClosestAtom, Dist, Shift, rMousePosX, rMousePosY);
}

void TChemGraph::PixelToStructure(double px, double py, double& x, double& y) const {
  // A zero scale has no inverse, so every pixel maps to the origin.
  if (scale_ == 0) {
    x = y = 0;
    return;
  }
  x = (px - xoff_) / scale_;
  // Inverts y' = yoff - y*scale. For scale 10, yoff 100 and py 70, y is 3.
  y = flip_ ? (yoff_ - py) / scale_ : (py - yoff_) / scale_;
}

void TChemGraph::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // The base handler runs first. The hit test then uses the transform of the last DrawMolRaw, even
  // if that drew into a box on another canvas.
  TGraphicControl::MouseMove(Shift, X, Y);
  double rx, ry, dist;
  PixelToStructure(X, Y, rx, ry);
  int32_t atom = 0;
  structure_->FindClosestAtom(rx, ry, 0, atom, dist);
  MoveOverStruct(atom, dist, Shift, rx, ry);
}

// ------------------------------------------------------------------ painting

void TChemGraph::DrawFrameOn(TCanvas& C, int32_t W, int32_t H) {
  using namespace QEL_qelbase;
  const TFrameStyle st = frame_style_;
  // These defaults give the raised look: a shadow outline, highlight at top-left and dark at
  // bottom-right.
  TColor rect = color_shadow_, topLeft = color_highlight_, bottomRight = color_dark_;
  switch (st) {
    // With no frame, the outline is drawn in the background colour and disappears.
    case fsNone: rect = color_bkg_; break;
    case fsEmbossed: rect = color_highlight_; topLeft = color_shadow_; bottomRight = color_shadow_; break;
    case fsLowered: topLeft = color_dark_; bottomRight = color_highlight_; break;
    case fsEngraved: bottomRight = color_highlight_; break;
    default: break;
  }
  C.Pen().SetColor(rect);
  // The single-rectangle styles use the full size. The bevelled styles shrink the outline by one
  // pixel and draw the edge lines inside it.
  if (st == fsNone || st == fsSimple) {
    C.Rectangle(0, 0, W, H);
    return;
  }
  C.Rectangle(0, 0, W - 1, H - 1);
  C.Pen().SetColor(topLeft);
  C.MoveTo(1, H - 3);
  C.LineTo(1, 1);
  C.LineTo(W - 2, 1);
  C.Pen().SetColor(bottomRight);
  C.MoveTo(1, H - 1);
  C.LineTo(W - 1, H - 1);
  C.LineTo(W - 1, 0);
}

bool TChemGraph::Fit(int32_t W, int32_t H, int32_t Margin, int32_t Limit, double& Scale, double& FontSize,
                     double& CX, double& CY) const {
  // Sixteen pixels or less leave no room (and would divide by zero).
  if (W <= 16 || H <= 16) return false;
  // The margin is taken from each dimension whole, so Paint's 16 leaves 8 pixels on each side once
  // the drawing is centred.
  W -= Margin;
  H -= Margin;
  double xmin, ymin, xmax, ymax, xm, ym;
  // The returned length b acts as the bond length: Limit / b caps the scale so that b spans at
  // most Limit pixels, and it sizes the font.
  const double b = structure_->CalcMolExtents(xmin, ymin, xmax, ymax, xm, ym);
  if (structure_->NAtoms() == 1) {
    // A lone atom sits at its own position, not inside the placeholder
    // extents an empty table reports.
    xmin = xmax = structure_->GetCoords(1, 1);
    ymin = ymax = structure_->GetCoords(1, 2);
  }
  // A zero extent in one direction, as for a straight chain, falls back to the full size as the
  // scale. For example, W=284, H=184 and extents 4 by 2 give sx=71 and sy=92, so the scale is 71.
  // With Limit 30 and b 1.5 the scale is capped at 20, and the font is round(1.5/5*20)+4 = 10.
  const double sx = xmax != xmin ? W / (xmax - xmin) : W;
  const double sy = ymax != ymin ? H / (ymax - ymin) : H;
  Scale = std::min(sx, sy);
  if (Limit > 0) {
    const double t = b > 0 ? Limit / b : Limit;
    if (t < Scale) Scale = t;
  }
  FontSize = std::clamp(double(RoundPx(b / 5 * Scale) + 4), 8.0, 20.0);
  CX = (xmin + xmax) / 2;
  CY = (ymin + ymax) / 2;
  return true;
}

void TChemGraph::Paint() {
  if (suppress_paint_) return;
  // An invisible control still paints at design time.
  if (!Visible() && !IsDesigning()) return;
  const int32_t W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  Canvas().Font().Assign(&Font());
  // Everything is drawn on an off-screen bitmap and copied to the control in one step at the end.
  TBitmap bmp(W, H);
  TCanvas& c = bmp.Canvas();
  c.Font().Assign(&Font());
  c.Brush().SetColor(color_bkg_);
  c.Brush().SetStyle(bsSolid);
  c.Pen().SetColor(color_bkg_);
  c.Rectangle(0, 0, W, H);
  c.Font().SetColor(color_structure_);
  DrawFrameOn(c, W, H);
  if (structure_->NAtoms() == 0) {
    const std::string text = "no structure loaded";
    // The +2 nudges the centred text to the right.
    c.TextOut((W - c.TextWidth(text)) / 2 + 2, (H - c.TextHeight(text)) / 2, text);
  } else if (draw_as_is_) {
    // Scale 1, zero offsets and no flip take the coordinates as pixels.
    DrawMolRaw(display_mode_, 1, 0, 0, false, c, false);
  } else if (double scale, font, cx, cy; Fit(W, H, 16, max_bond_leng_, scale, font, cx, cy)) {
    c.Font().SetSize(int32_t(font));
    // The offsets put the extents' centre at the middle: with y flipped, yoff - cy*scale equals
    // H/2.
    DrawMolRaw(display_mode_, scale, W / 2 - scale * cx, H / 2 + scale * cy, false, c);
  }
  Canvas().Draw(0, 0, bmp);
}

void TChemGraph::ShowMoleculeInABox(TCanvas& Canvas, TCGDispMode Mode, int32_t Left, int32_t Top, int32_t Right,
                                    int32_t Bottom, int32_t LargestBond) {
  const int32_t W = Right - Left, H = Bottom - Top;
  // An empty structure returns before the canvas font is touched.
  if (structure_->NAtoms() == 0) return;
  double scale, font, cx, cy;
  if (!Fit(W, H, 0, LargestBond, scale, font, cx, cy)) return;
  // The font name and size are left on the caller's canvas, because DrawMolRaw restores only
  // colours and styles.
  Canvas.Font().SetName("Courier New");
  Canvas.Font().SetSize(int32_t(font));
  DrawMolRaw(Mode, scale, (Left + Right) / 2 - scale * cx, (Top + Bottom) / 2 + scale * cy, false, Canvas);
}

// ------------------------------------------------------------------ drawing

void TChemGraph::DrawMolRaw(TCGDispMode Mode, double Scale, double XOff, double YOff, bool Clip, TCanvas& Canvas,
                            bool FlipY) {
  // The transform is stored before drawing so that the mouse mapping follows the last picture.
  scale_ = Scale;
  xoff_ = XOff;
  yoff_ = YOff;
  flip_ = FlipY;
  // Saved here and restored at the end; pen width and style and the font name and size are not
  // saved.
  const TColor penColour = Canvas.Pen().Color(), brushColour = Canvas.Brush().Color(),
               fontColour = Canvas.Font().Color();
  const TPenMode penMode = Canvas.Pen().Mode();
  const TBrushStyle brushStyle = Canvas.Brush().Style();
  const TFontStyles fontStyle = Canvas.Font().Style();
  Canvas.Pen().SetColor(color_structure_);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Font().SetColor(color_structure_);
  const TCTab& t = *structure_;
  const int32_t n = t.NAtoms();
  // Bonds go first, each once from its lower-numbered end, so that labels, including inverse ones
  // with solid backgrounds, lie on top.
  for (int32_t a = 1; a <= n; ++a) DrawConnections(a, true, Mode, Scale, XOff, YOff, Clip, Canvas, FlipY);
  for (int32_t a = 1; a <= n; ++a) {
    const bool lone = t.GetNBonds(a) == 0, charged = t.GetCharge(a) != 0;
    bool show = false;
    switch (Mode) {
      case dmSkeleton: show = lone || charged; break;
      case dmHeteroOnly: show = lone || charged || t.GetAtNum(a) != kCarbon; break;
      default: show = true; break;
    }
    // DispElemSymb itself skips skeleton-mode atoms and hetero-mode carbons. Passing the all-atoms
    // mode lets charged carbons and lone atoms chosen here through.
    if (show) DispElemSymb(a, Mode == dmNumbers ? dmNumbers : dmAllAtoms, Scale, XOff, YOff, Clip, Canvas, FlipY);
  }
  Canvas.Pen().SetColor(penColour);
  Canvas.Pen().SetMode(penMode);
  Canvas.Brush().SetStyle(brushStyle);
  Canvas.Brush().SetColor(brushColour);
  Canvas.Font().SetColor(fontColour);
  Canvas.Font().SetStyle(fontStyle);
}

void TChemGraph::DrawConnections(int32_t a, bool OnceOnly, TCGDispMode Mode, double Scale, double XOff, double YOff,
                                 bool Clip, TCanvas& Canvas, bool FlipY) {
  const TCTab& t = *structure_;
  if (a < 1 || a > t.NAtoms()) return;
  // The pull-back per label character is half the font size plus one, so a 14-point font gives 8
  // pixels.
  const int32_t s = Canvas.Font().Size() / 2 + 1;
  // A negative y scale performs the flip.
  const double ys = FlipY ? -Scale : Scale;
  const int32_t la = EndLabelLength(*this, a, Mode);
  for (int32_t k = 1; k <= QEL_cstruct::MaxConn; ++k) {
    const int32_t c = t.GetConnTo(a, k);
    // With OnceOnly, bonds to atoms of lower or equal number are left to that atom's own call.
    if (c == 0 || (OnceOnly && a >= c)) continue;
    const int32_t lc = EndLabelLength(*this, c, Mode);
    int32_t x1 = RoundPx(t.GetCoords(a, 1) * Scale + XOff), y1 = RoundPx(t.GetCoords(a, 2) * ys + YOff);
    int32_t x2 = RoundPx(t.GetCoords(c, 1) * Scale + XOff), y2 = RoundPx(t.GetCoords(c, 2) * ys + YOff);
    if (x1 == x2 && y1 != y2) {
      // A vertical bond moves back only one character height, since a label is one line tall.
      y1 += (y2 > y1 ? 1 : -1) * (la > 0 ? s : 0);
      y2 += (y1 > y2 ? 1 : -1) * (lc > 0 ? s : 0);
    } else if (y1 == y2 && x1 != x2) {
      // A horizontal bond moves back by the whole label width, so "NH2" with s=8 moves back 24
      // pixels.
      x1 += (x2 > x1 ? 1 : -1) * la * s;
      x2 += (x1 > x2 ? 1 : -1) * lc * s;
    } else {
      // Diagonal bonds leave a box of half-width la*s and half-height s.
      PullBack(x1, y1, x2, y2, la * s, la > 0 ? s : 0);
      PullBack(x2, y2, x1, y1, lc * s, lc > 0 ? s : 0);
    }
    if (Clip) {
      // Each end is clamped to stay 4 pixels inside the clip boundary.
      x1 = std::max(std::min(x1, clip_[diRight] - 4), clip_[diLeft] + 4);
      x2 = std::max(std::min(x2, clip_[diRight] - 4), clip_[diLeft] + 4);
      y1 = std::max(std::min(y1, clip_[diBottom] - 4), clip_[diTop] + 4);
      y2 = std::max(std::min(y2, clip_[diBottom] - 4), clip_[diTop] + 4);
    }
    const int32_t type = t.GetTypConn(a, k);
    // Types outside single..aromatic draw nothing.
    if (type < btSingle || type > btAromatic) continue;
    if (type == btAromatic) {
      // The aromatic bond is one dashed line of width 1; the caller's pen width is restored
      // afterwards.
      const int32_t width = Canvas.Pen().Width();
      Canvas.Pen().SetWidth(1);
      Canvas.Pen().SetStyle(psDash);
      Line(Canvas, x1, y1, x2, y2);
      Canvas.Pen().SetStyle(psSolid);
      Canvas.Pen().SetWidth(width);
      continue;
    }
    if (type != btDouble) Line(Canvas, x1, y1, x2, y2);
    if (type == btSingle) continue;
    const int32_t dx = x2 - x1, dy = y2 - y1;
    // (o, m) is perpendicular to the bond. For dx=30 and dy=0, o=0 and m=-30, giving an offset of
    // (0, round(-1.65)) = (0, -2), so the double lines sit 4 pixels apart.
    const float m = float(dx * dy < 0 ? dx : -dx), o = float(dx * dy < 0 ? -dy : dy);
    const float len = std::sqrt(m * m + o * o);
    const double kShift = type == btDouble ? 1.65 : 3;
    // A zero-length bond gets no offset.
    const int32_t ox = len == 0 ? 0 : RoundPx(kShift * o / len), oy = len == 0 ? 0 : RoundPx(kShift * m / len);
    Line(Canvas, x1 + ox, y1 + oy, x2 + ox, y2 + oy);
    Line(Canvas, x1 - ox, y1 - oy, x2 - ox, y2 - oy);
  }
}

int32_t TChemGraph::ConstructElemSymb(int32_t a, std::string& Text) const {
  Text = ElemLabel(*structure_, a);
  return int32_t(Text.size());
}

void TChemGraph::DispElemSymb(int32_t a, TCGDispMode Mode, double Scale, double XOff, double YOff, bool Clip,
                              TCanvas& Canvas, bool FlipY) {
  const TCTab& t = *structure_;
  if (a < 1 || a > t.NAtoms()) return;
  // Skeleton mode draws no labels, and hetero mode draws none for carbon, whatever the caller
  // chose.
  if (Mode == dmSkeleton || (Mode == dmHeteroOnly && t.GetAtNum(a) == kCarbon)) return;
  const int32_t px = RoundPx(t.GetCoords(a, 1) * Scale + XOff);
  const int32_t py = RoundPx(t.GetCoords(a, 2) * (FlipY ? -Scale : Scale) + YOff);
  // With Clip, a label is drawn only when it lies strictly more than 40 pixels inside every side.
  if (Clip && !(clip_[diLeft] + 40 < px && px < clip_[diRight] - 40 && clip_[diTop] + 40 < py &&
                py < clip_[diBottom] - 40))
    return;
  std::string text;
  if (Mode == dmNumbers)
    text = std::to_string(a);
  else
    ConstructElemSymb(a, text);
  const uint32_t word = t.GetAtomEntries(a).DispWord;
  const TColor colour = (word & kUseStructureColour) ? color_structure_ : TColor(word & kOwnColourMask);
  const uint32_t attr = (word >> 28) & 7;
  TFontStyles style = Canvas.Font().Style();
  // Attribute bit 1 sets bold, bit 4 sets italic, and bit 2 (below) sets inverse.
  if (attr & 1) style.Include(fsBold); else style.Exclude(fsBold);
  if (attr & 4) style.Include(fsItalic); else style.Exclude(fsItalic);
  Canvas.Font().SetStyle(style);
  if (attr & 2) {
    // Inverse fills the text box with the atom colour and writes the text in the background
    // colour.
    Canvas.Brush().SetColor(colour);
    Canvas.Font().SetColor(color_bkg_);
    Canvas.Brush().SetStyle(bsSolid);
  } else {
    Canvas.Font().SetColor(colour);
    Canvas.Brush().SetStyle(bsClear);
  }
  const TPoint extent = LabelExtent(Canvas, text);
  // Halving the cached extent centres the label on the atom.
  Canvas.TextOut(px - extent.X / 2, py - extent.Y / 2, text);
}

TPoint TChemGraph::LabelExtent(TCanvas& Canvas, const std::string& Text) {
  const TFont& f = Canvas.Font();
  // The key holds every font property that changes the metrics, plus the text. The '\0' keeps the
  // name from running into the height digits.
  std::string key = f.Name();
  key += '\0';
  key += std::to_string(f.Height()) + ':' + std::to_string(f.PixelsPerInch()) + ':';
  for (TFontStyle st : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) key += f.Style().Contains(st) ? '1' : '0';
  key += char('0' + f.Quality());
  key += Text;
  auto it = extents_.find(key);
  if (it != extents_.end()) return it->second;
  // Past 4096 entries the whole cache is dropped, which bounds its size.
  if (extents_.size() > 4096) extents_.clear();
  const TPoint p{Canvas.TextWidth(Text), Canvas.TextHeight(Text)};
  extents_.emplace(key, p);
  return p;
}

}  // namespace QEL_ChemGrph
