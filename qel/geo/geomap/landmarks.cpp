/*
 * Draws landmark symbols and captions on a canvas and keeps the map view's 1-based landmark list,
 * where 0 means none. The AddLandMark overloads all end in AddLandMark(const TLandMark&), which
 * cuts the texts, asks OnLandMarkAction, appends and calls Changed. The RemoveLandMark overloads,
 * RemoveAllLandMarks(Class) and RemoveLastLandMark all go through RemoveMarked, which asks the
 * same handler for each landmark and then compacts the list. At paint time DrawLandMarks may thin
 * a dense list at random. DrawOneLandMark maps each position through the calibration to control
 * pixels before drawing the symbol and caption.
 */
#include <qel/geo/geomap/landmarks.h>

#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include <qel/geo/geomap/geomap.h>

namespace QEL_geomap {

using namespace QEL_platform;

// The order must follow TLandMarkElement, because the names are looked up by element value.
const char* const LMTypeNames[9] = {"Cross",   "Square",   "Triangle", "Circle",      "ArrowFrom",
                                    "ArrowTo", "CrossBox", "Spade",    "User-Defined"};

namespace {

// Rounds to the nearest integer in the current rounding mode, so by default halves go to the even
// neighbour: 1.5 and 2.5 both give 2.
int32_t Rnd(double x) { return static_cast<int32_t>(std::nearbyint(x)); }
constexpr double kDeg = std::numbers::pi / 180;

void Line(TCanvas& C, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
}

// Closed outline of half-width S. It has five points, the last repeating the first: top-left,
// bottom-left, bottom-right, top-right, then back to top-left.
std::vector<TPoint> SquareOutline(int32_t X, int32_t Y, int32_t S) {
  return {{X - S, Y - S}, {X - S, Y + S}, {X + S, Y + S}, {X + S, Y - S}, {X - S, Y - S}};
}

}  // namespace

// S is the half-width of every shape. Dir turns only the triangle and the arrows, and Leng only
// sets the arrow shaft. The brush is set solid first, so a clear brush left by earlier drawing
// cannot hollow the filled shapes.
void DrawLandMarkSymbolOnCanvas(TCanvas& C, int32_t X, int32_t Y, TLandMarkElement Element, TColor ColorFg,
                                TColor ColorBg, int32_t Size, int32_t Dir, int32_t Leng, bool Transp) {
  const int32_t S = Size;
  const double phi = Dir * kDeg;
  C.Brush().SetStyle(bsSolid);
  switch (Element) {
    case lmCross:
      if (!Transp) {
        // The background is the cross drawn nine times, shifted by one pixel
        // each way: two bars three pixels wide. With a plain copying pen the
        // bars are filled at once (the same pixels, without walking 18
        // lines); other pen modes combine every line as drawn.
        if (S >= 0 && C.Pen().Mode() == pmCopy && C.Pen().Style() == psSolid && C.Pen().Width() <= 1) {
          // The brush colour is borrowed for the halo and then put back. A negative S takes the
          // line path instead.
          const TColor brush = C.Brush().Color();
          C.Brush().SetColor(ColorBg);
          C.FillRect({X - 1, Y - S - 1, X + 2, Y + S + 2});
          C.FillRect({X - S - 1, Y - 1, X + S + 2, Y + 2});
          C.Brush().SetColor(brush);
        } else {
          C.Pen().SetColor(ColorBg);
          // Each of the nine offsets (dx and dy in -1..1) redraws both bars, building the
          // three-pixel halo one line at a time.
          for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
              Line(C, X + dx, Y + dy - S, X + dx, Y + dy + S + 1);
              Line(C, X + dx - S, Y + dy, X + dx + S + 1, Y + dy);
            }
        }
      }
      // Each line ends one past Y+S or X+S. For S = 5 at (30, 30), the tests find the arms
      // reaching (30, 25) and (35, 30).
      C.Pen().SetColor(ColorFg);
      Line(C, X, Y - S, X, Y + S + 1);
      Line(C, X - S, Y, X + S + 1, Y);
      break;
    case lmSquare:
    case lmCrossBox:
      // For lmCrossBox, the extra point carries the closed outline on from top-left to
      // bottom-right, and the separate line adds the other diagonal.
      if (Transp) {
        C.Pen().SetColor(ColorFg);
        std::vector<TPoint> p = SquareOutline(X, Y, S);
        if (Element == lmCrossBox) p.push_back({X + S, Y + S});
        C.Polyline(p);
        if (Element == lmCrossBox) Line(C, X - S, Y + S, X + S, Y - S);
      } else {
        // The outer ring at half-width S is a ColorBg halo. The Rectangle one pixel further in
        // draws a ColorFg border and a ColorBg fill. For S = 5 at (30, 30), (25, 25) is background
        // colour and (26, 26) is foreground.
        C.Pen().SetColor(ColorBg);
        C.Polyline(SquareOutline(X, Y, S));
        C.Pen().SetColor(ColorFg);
        C.Brush().SetColor(ColorBg);
        C.Rectangle(X - S + 1, Y - S + 1, X + S, Y + S);
        if (Element == lmCrossBox) {
          Line(C, X - S + 1, Y + S - 1, X + S, Y - S);
          Line(C, X + S - 1, Y + S - 1, X - S, Y - S);
        }
      }
      break;
    case lmTriangle: {
      // Sine moves a vertex right and cosine moves it up, since canvas y grows downwards. For S =
      // 10 at (30, 30), Dir 0 gives the vertex (30, 20) and Dir 90 gives (40, 30).
      auto v = [&](double a) { return TPoint{Rnd(X + S * std::sin(a)), Rnd(Y - S * std::cos(a))}; };
      // The other two vertices lie 120 degrees either side of the bearing.
      const TPoint v0 = v(phi), v1 = v(phi + 2 * std::numbers::pi / 3), v2 = v(phi - 2 * std::numbers::pi / 3);
      C.Pen().SetColor(ColorFg);
      C.Brush().SetColor(ColorBg);
      if (Transp)
        C.Polyline({v0, v1, v2, v0});
      else
        C.Polygon({v0, v1, v2});
      break;
    }
    case lmCircle:
      C.Pen().SetColor(ColorFg);
      C.Brush().SetColor(ColorBg);
      if (Transp) C.Brush().SetStyle(bsClear);
      C.Ellipse(X - S, Y - S, X + S, Y + S);
      // A clear brush left behind would make every later filled symbol hollow.
      C.Brush().SetStyle(bsSolid);
      break;
    case lmArrowFrom:
    case lmArrowTo: {
      C.Pen().SetColor(ColorFg);
      C.Brush().SetColor(ColorBg);
      // q is the far end of the shaft, Leng pixels along the bearing. Dir 0 and Leng 10 at (30,
      // 30) give q = (30, 20).
      const TPoint q{Rnd(X + Leng * std::sin(phi)), Rnd(Y - Leng * std::cos(phi))};
      const double a1 = phi + 20 * kDeg, a2 = phi - 20 * kDeg;
      TPoint tip, a, b;
      // The head sits at q, with its barbs stepping back towards (X, Y). With S = 5 in the example
      // above, 5·sin 20° rounds to 2 and 5·cos 20° to 5, so a = (28, 25) and b = (32, 25).
      if (Element == lmArrowFrom) {
        Line(C, X, Y, q.X, q.Y);
        tip = q;
        a = {q.X - Rnd(S * std::sin(a1)), q.Y + Rnd(S * std::cos(a1))};
        b = {q.X - Rnd(S * std::sin(a2)), q.Y + Rnd(S * std::cos(a2))};
      } else {
        Line(C, q.X, q.Y, X, Y);
        tip = {X, Y};
        a = {X + Rnd(S * std::sin(a1)), Y - Rnd(S * std::cos(a1))};
        b = {X + Rnd(S * std::sin(a2)), Y - Rnd(S * std::cos(a2))};
      }
      if (Transp) {
        Line(C, tip.X, tip.Y, a.X, a.Y);
        Line(C, tip.X, tip.Y, b.X, b.Y);
      } else {
        C.Polygon({tip, a, b});
      }
      break;
    }
    // A diamond of half-diagonal S. The transparent outline closes by repeating its top point.
    case lmSpade:
      C.Pen().SetColor(ColorFg);
      C.Brush().SetColor(ColorBg);
      if (Transp)
        C.Polyline({{X, Y - S}, {X + S, Y}, {X, Y + S}, {X - S, Y}, {X, Y - S}});
      else
        C.Polygon({{X + S, Y}, {X, Y + S}, {X - S, Y}, {X, Y - S}});
      break;
    case lmUserDef:
      break;
    // Any value outside the enum gets a fixed cross reaching 4 pixels each way, whatever Size is.
    default:
      C.Pen().SetColor(ColorFg);
      Line(C, X - 4, Y, X + 5, Y);
      Line(C, X, Y - 4, X, Y + 5);
      break;
  }
}

// The offsets are chosen in the text's own frame and then turned by Dir, so the anchor stays at P
// + (DX, DY) at any angle. Orientation and brush style are reset at the end, but the font and
// colours stay as the caption set them.
void DrawLandMarkCaption(TCanvas& C, TPoint P, const TLMTextProperties& Cap) {
  if (Cap.Text.empty() || Cap.HAlign > 2 || Cap.VAlign > 2) return;
  C.Brush().SetColor(Cap.ColorBg);
  C.Font().SetColor(Cap.ColorFg);
  C.Font().SetSize(Cap.Size);
  C.Font().SetStyle(Cap.FontStyle);
  C.Font().SetName(Cap.FontName);
  C.Font().SetOrientation(Cap.Dir * 10);
  C.Brush().SetStyle(Cap.Transp ? bsClear : bsSolid);
  // Half extents by integer division, so a 41-pixel-wide text gives w = 20 and centring can be off
  // by a pixel.
  const int32_t w = C.TextWidth(Cap.Text) / 2, h = C.TextHeight(Cap.Text) / 2;
  // a moves the text start back along the baseline: 0 to start at the anchor, 2w to end there, w
  // to centre. b likewise lifts the text by 0, h or 2h for top, middle or bottom.
  const int32_t a = Cap.HAlign == 0 ? 0 : Cap.HAlign == 1 ? 2 * w : w;
  const int32_t b = Cap.VAlign == 0 ? 0 : Cap.VAlign == 1 ? h : 2 * h;
  const double phi = Cap.Dir * kDeg;
  // (-a, -b) is turned counter-clockwise on a y-down canvas. At Dir 0, a centred 40-pixel text
  // with VAlign 0, P = (180, 90) and DY 8 starts at (160, 98).
  C.TextOut(P.X + Cap.DX + Rnd(-a * std::cos(phi) - b * std::sin(phi)),
            P.Y + Cap.DY + Rnd(a * std::sin(phi) - b * std::cos(phi)), Cap.Text);
  C.Font().SetOrientation(0);
  C.Brush().SetStyle(bsSolid);
}

// --- the map view's landmark list -------------------------------------------

namespace {
// Values outside -1..255 become -1, which matches every class. For example, 300 and -7 both search
// all classes.
int32_t NormClass(int32_t Class) { return Class < -1 || Class > 255 ? -1 : Class; }
bool ClassMatches(const TLandMark& L, int32_t Class) { return Class == -1 || L.Class == Class; }
// Squared difference in plain degrees, with no latitude scaling of longitude. Radii are compared
// squared, so they are in degrees as well.
double Dist2(const TLandMark& L, double Lat, double Long) {
  return (Lat - L.Lat) * (Lat - L.Lat) + (Long - L.Long) * (Long - L.Long);
}
}  // namespace

// Cuts Id and caption text to their limits and appends without asking the handler or calling
// Changed. An allocation failure becomes EQELGeoMapError naming the component.
void TGeoMap::AppendLandMark(TLandMark L) {
  if (L.Id.size() > kLMIdentifierLen) L.Id.resize(kLMIdentifierLen);
  if (L.Caption.Text.size() > kLMTextLen) L.Caption.Text.resize(kLMTextLen);
  try {
    // Room grows in steps of 1000 so that a long list is not copied per add.
    if (landmarks_.size() == landmarks_.capacity()) landmarks_.reserve(landmarks_.size() + 1000);
    landmarks_.push_back(std::move(L));
  } catch (const std::bad_alloc&) {
    throw EQELGeoMapError("Component \"" + Name() + "\": insufficient memory");
  }
}

// With no handler every action is allowed. A handler vetoes by clearing ok.
bool TGeoMap::Allowed(TLandMarkAction Action, const TLandMark& L) {
  bool ok = true;
  if (OnLandMarkAction) OnLandMarkAction(this, ok, Action, L);
  return ok;
}

void TGeoMap::AddLandMark(const TLandMark& L) {
  // The copy is cut before the handler sees it, so the handler judges the landmark exactly as it
  // would be stored.
  TLandMark m = L;
  if (m.Id.size() > kLMIdentifierLen) m.Id.resize(kLMIdentifierLen);
  if (m.Caption.Text.size() > kLMTextLen) m.Caption.Text.resize(kLMTextLen);
  if (!Allowed(lmaAdd, m)) return;
  AppendLandMark(std::move(m));
  Changed();
}

void TGeoMap::AddLandMark(double Lat, double Long, double Alti) {
  // Fields that are not given come from lm_defaults_. The overloads below differ only in which
  // fields they set.
  TLandMark m = lm_defaults_;
  m.Lat = Lat, m.Long = Long, m.Alti = Alti;
  AddLandMark(m);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Alti, const std::string& Id, double Date) {
  TLandMark m = lm_defaults_;
  m.Lat = Lat, m.Long = Long, m.Alti = Alti, m.Id = Id, m.Date = Date;
  AddLandMark(m);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Alti, const std::string& CapText, int32_t CapSize,
                          TColor CapColor) {
  AddLandMark(Lat, Long, Alti, lm_defaults_.Id, lm_defaults_.Date, CapText, CapSize, CapColor);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Alti, const std::string& Id, double Date,
                          const std::string& CapText, int32_t CapSize, TColor CapColor) {
  TLandMark m = lm_defaults_;
  m.Lat = Lat, m.Long = Long, m.Alti = Alti, m.Id = Id, m.Date = Date;
  m.Caption.Text = CapText, m.Caption.Size = CapSize, m.Caption.ColorFg = CapColor;
  AddLandMark(m);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Alti, TLandMarkElement Element, uint8_t Class,
                          const std::string& Id, double Date, int32_t UserTag, TColor ColorFg, TColor ColorBg,
                          int32_t Size, bool Transp, int32_t Dir, int32_t Leng) {
  TLandMark m = lm_defaults_;
  m.Lat = Lat, m.Long = Long, m.Alti = Alti, m.Element = Element, m.Class = Class, m.Id = Id, m.Date = Date;
  m.UserTag = UserTag, m.ColorFg = ColorFg, m.ColorBg = ColorBg, m.Size = Size, m.Transp = Transp;
  m.Dir = Dir, m.Leng = Leng;
  AddLandMark(m);
}

int32_t TGeoMap::FindLandMark(double Lat, double Long, int32_t Class) const {
  Class = NormClass(Class);
  // A landmark is a candidate only when its squared distance is below the starting 1e10.
  double best = 1e10;
  int32_t found = 0;
  for (size_t i = 0; i < landmarks_.size(); ++i) {
    if (!ClassMatches(landmarks_[i], Class)) continue;
    double d = Dist2(landmarks_[i], Lat, Long);
    // Strict less-than keeps the first of equally near landmarks. From (0, 5), A at longitude 0
    // and B at 10 are both 25 away, and A wins.
    if (d < best) {
      best = d;
      found = static_cast<int32_t>(i) + 1;
    }
  }
  return found;
}

// Every landmark is first tested with Selected and, if chosen, offered to the handler while the
// list is still untouched. Callers can select by address only because nothing moves before this
// pass ends. The highlight is cleared, and Changed called, even when nothing is removed.
int32_t TGeoMap::RemoveMarked(const std::function<bool(const TLandMark&)>& Selected) {
  if (landmarks_.empty()) return 0;
  high_lm_ = 0;
  const int32_t n = NumLandMarks();
  std::vector<bool> marked(static_cast<size_t>(n), false);
  int32_t removed = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TLandMark& L = landmarks_[static_cast<size_t>(i)];
    if (Selected(L) && Allowed(lmaRemove, L)) {
      marked[static_cast<size_t>(i)] = true;
      ++removed;
    }
  }
  // Compacted from the front: each hole takes the last survivor, so the
  // survivors do not keep their order but nothing is moved twice.
  int32_t last = n - 1;
  auto skipMarkedTail = [&] {
    while (last >= 0 && marked[static_cast<size_t>(last)]) --last;
  };
  skipMarkedTail();
  // Trace for A..E with B and C marked. E fills B's slot, and last drops to D. D fills C's slot,
  // and last stops at 2, leaving A, E, D.
  for (int32_t i = 0; i < last; ++i) {
    if (!marked[static_cast<size_t>(i)]) continue;
    landmarks_[static_cast<size_t>(i)] = landmarks_[static_cast<size_t>(last)];
    marked[static_cast<size_t>(i)] = false;
    marked[static_cast<size_t>(last)] = true;
    skipMarkedTail();
  }
  // last is -1 when everything went, which empties the list; its storage is then released.
  landmarks_.resize(static_cast<size_t>(last + 1));
  if (landmarks_.empty()) ResetLandMarkRoom();
  Changed();
  return removed;
}

void TGeoMap::ResetLandMarkRoom() {
  // Swapping with a fresh vector frees the old storage, which clear() would keep. Room for 1000 is
  // then reserved again.
  std::vector<TLandMark>().swap(landmarks_);
  landmarks_.reserve(1000);
}

int32_t TGeoMap::RemoveLandMark(double Lat, double Long, int32_t Class) {
  const int32_t k = FindLandMark(Lat, Long, Class);
  if (landmarks_.empty()) return 0;
  // The pointer is null when nothing matched, so 0 is removed. Otherwise it stays valid because
  // RemoveMarked tests every landmark before moving any.
  const TLandMark* target = k > 0 ? &landmarks_[static_cast<size_t>(k - 1)] : nullptr;
  return RemoveMarked([&](const TLandMark& L) { return &L == target; });
}

int32_t TGeoMap::RemoveLandMark(double Lat, double Long, int32_t Class, double Radius) {
  Class = NormClass(Class);
  // The radius is exclusive, so a landmark exactly Radius away stays.
  return RemoveMarked(
      [&](const TLandMark& L) { return ClassMatches(L, Class) && Dist2(L, Lat, Long) < Radius * Radius; });
}

int32_t TGeoMap::RemoveLandMark(const TRectDouble& Rect, int32_t Class) {
  Class = NormClass(Class);
  // The test is strict on all four sides, so a landmark on an edge stays. Top is the northern
  // bound and must exceed Bottom.
  return RemoveMarked([&](const TLandMark& L) {
    return ClassMatches(L, Class) && Rect.Left < L.Long && L.Long < Rect.Right && Rect.Bottom < L.Lat &&
           L.Lat < Rect.Top;
  });
}

void TGeoMap::RemoveAllLandMarks(uint8_t Class) {
  // Each landmark of the class may still be vetoed by the handler.
  RemoveMarked([&](const TLandMark& L) { return L.Class == Class; });
}

void TGeoMap::RemoveAllLandMarks() {
  // Empties the list without asking OnLandMarkAction.
  ResetLandMarkRoom();
  // A highlight pointing past the end of the list would select whatever is
  // added next.
  high_lm_ = 0;
  Changed();
}

void TGeoMap::RemoveLastLandMark() {
  if (landmarks_.empty()) {
    // An empty list still has its storage reset and still calls Changed.
    ResetLandMarkRoom();
    Changed();
    return;
  }
  const TLandMark* last = &landmarks_.back();
  RemoveMarked([&](const TLandMark& L) { return &L == last; });
}

TLandMark TGeoMap::LandMarkData(int32_t Index) const {
  // An out-of-range index gives a default-constructed TLandMark, not lm_defaults_.
  if (Index < 1 || Index > NumLandMarks()) return {};
  return landmarks_[static_cast<size_t>(Index - 1)];
}

void TGeoMap::SetLandMarkData(int32_t Index, const TLandMark& L) {
  if (Index < 1 || Index > NumLandMarks()) return;
  // L is stored as given, without AddLandMark's length cuts or handler.
  landmarks_[static_cast<size_t>(Index - 1)] = L;
  Changed();
}

void TGeoMap::SetClassVisibility(uint8_t Class, bool Visible) {
  class_vis_[Class] = Visible;
  Changed();
}

void TGeoMap::SetHighLM(int32_t Value) {
  // Anything outside 0..NumLandMarks means no highlight. An unchanged value skips Changed.
  if (Value < 0 || Value > NumLandMarks()) Value = 0;
  if (Value == high_lm_) return;
  high_lm_ = Value;
  Changed();
}

void TGeoMap::SetHighLightProperties(TColor ColorFg, TColor ColorBg, bool Transparent) {
  high_fg_ = ColorFg, high_bg_ = ColorBg, high_transp_ = Transparent;
  Changed();
}

void TGeoMap::DrawLandMarks(TCanvas& C) {
  C.Pen().SetColor(0x00FF00);
  double f = 1;
  // Thinning starts only when the list exceeds rand_sample_limit_. The view's corners are turned
  // into latitude and longitude, and the shown landmarks inside them are counted as v. If v
  // exceeds the limit, each landmark is drawn with probability limit / v; for example, 4000
  // visible with a limit of 2000 gives 0.5.
  if (rand_sample_limit_ < NumLandMarks()) {
    TCoords corners;
    const TPoint ctl[4] = {{0, 0}, {0, ViewHeight()}, {ViewWidth(), ViewHeight()}, {ViewWidth(), 0}};
    for (int i = 0; i < 4; ++i) {
      TPoint p = ControlToMapImage(ctl[i]);
      bool ok = false;
      corners[static_cast<size_t>(i)].Lat = calib_->CalcLatitude(p.X, p.Y, ok);
      corners[static_cast<size_t>(i)].Long = calib_->CalcLongitude(p.X, p.Y, ok);
    }
    int64_t v = 0;
    for (const TLandMark& L : landmarks_)
      if (class_vis_[L.Class] && PositionInMap(L.Lat, L.Long, corners)) ++v;
    if (rand_sample_limit_ < v) f = static_cast<double>(rand_sample_limit_) / static_cast<double>(v);
  }
  std::uniform_real_distribution<double> uni(0, 1);
  for (const TLandMark& L : landmarks_) {
    if (!class_vis_[L.Class]) continue;
    // Hidden classes draw no random number. Every shown landmark draws one, even outside the view,
    // where DrawOneLandMark then drops it.
    if (f < 1 && !(uni(rng_) < f)) continue;
    DrawOneLandMark(C, L, L.ColorFg, L.ColorBg, L.Transp, true);
  }
}

// Colours and transparency are passed in so the highlight can redraw a landmark in its own
// colours.
void TGeoMap::DrawOneLandMark(TCanvas& C, const TLandMark& L, TColor Fg, TColor Bg, bool Transp,
                              bool WithCaption) {
  int32_t x = 0, y = 0;
  if (!calib_->CalcPixelCoords(L.Lat, L.Long, x, y)) return;
  const TPoint p = MapImageToControl({x, y});
  bool handled = false;
  // The handler sees every mapped landmark, even one outside the view. Setting Handled to true
  // stops the default drawing.
  if (OnDrawLandmark) OnDrawLandmark(this, handled, C, p, L);
  // Points with X or Y at 0, at the view's width or height, or beyond are not drawn.
  if (handled || !(p.X > 0 && p.X < ViewWidth() && p.Y > 0 && p.Y < ViewHeight())) return;
  DrawLandMarkSymbolOnCanvas(C, p.X, p.Y, L.Element, Fg, Bg, L.Size, L.Dir, L.Leng, Transp);
  if (WithCaption) DrawLandMarkCaption(C, p, L.Caption);
}

void TGeoMap::DrawHighLight(TCanvas& C) {
  if (high_lm_ < 1 || high_lm_ > NumLandMarks()) return;
  const TLandMark& L = landmarks_[static_cast<size_t>(high_lm_ - 1)];
  // The highlight is drawn over the already painted landmark, without its caption, and not at all
  // when its class is hidden.
  if (class_vis_[L.Class]) DrawOneLandMark(C, L, high_fg_, high_bg_, high_transp_, false);
}

}  // namespace QEL_geomap
