#include <qel/geo/geomap/geomap.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include <qel/base/drawing/drawing.h>
#include <qel/math/math1/math1_round.h>
#include <qel/math/sline/sline.h>
#include <qel/platform/imaging/imaging.h>

namespace QEL_geomap {

using namespace QEL_platform;
using QEL_qelbase::maNone;
using QEL_qelbase::maPan;
using QEL_qelbase::maPanHoriz;
using QEL_qelbase::maPanVert;
using QEL_qelbase::maRubberBand;
using QEL_qelbase::maZoomDrag;
using QEL_qelbase::maZoomWind;

namespace {

// Nearest integer, halves to even (the default rounding mode).
int32_t Rnd(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

std::string LowerExt(const std::string& Name) {
  std::string e = std::filesystem::path(Name).extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Lines per unit for a graticule over Span: ten times more per decade the
// span falls below 1. A zero or non-finite span keeps one line per unit.
double AutoLinesPerUnit(double Span) {
  double h = 1, k = std::fabs(Span);
  if (!(k > 0) || !std::isfinite(k)) return 1;
  while (k < 1) {
    h *= 10;
    k *= 10;
  }
  return h;
}

}  // namespace

int64_t TGeoMap::MaxMapPixels = kMaxMapPixels;

TGeoMap::TGeoMap(TComponent* AOwner) : TCustomControl(AOwner), calib_(new TGeoCalibration(this)) {
  SetBounds(0, 0, 500, 400);
  class_vis_.fill(true);
  landmarks_.reserve(1000);
  buffer_.SetPixelFormat(pf15bit);
  cache_.SetPixelFormat(pf15bit);
  ClearZoomHistory();
  calib_->SetCalibModel(cmUndefined);
  // Edits made through Calibration() show at once, as the view's own do.
  calib_->OnChange = [this](TObject*) { Changed(); };
}

TGeoMap::~TGeoMap() = default;

void TGeoMap::Changed() {
  if (!suppress_paint_) Paint();
}

void TGeoMap::SetMagnification(double Value) {
  if (!(Value > 0) || !std::isfinite(Value))
    throw EQELGeoMapError("Component \"" + Name() + "\": magnification must be a positive number");
  mag_ = Value;
  Changed();
}

void TGeoMap::SetTopLeft(TPoint Value) {
  top_left_ = Value;
  Changed();
}

void TGeoMap::SetAllowPan(bool Value) { mouse_action_ = Value ? maPan : maNone; }
void TGeoMap::SetAntiAlias(bool Value) { anti_alias_ = Value; Changed(); }
void TGeoMap::SetCacheMagLimit(double Value) {
  if (!(Value >= 0)) Value = 0;
  cache_mag_limit_ = std::min(Value, 2.0 / 3.0);
  if (mag_ < 2.0 / 3.0) Changed();
}
void TGeoMap::SetColorBackGnd(TColor Value) { color_back_ = Value; Changed(); }
void TGeoMap::SetColorGraticule(TColor Value) { color_grat_ = Value; Changed(); }
void TGeoMap::SetColorCalibPoints(TColor Value) { color_points_ = Value; Changed(); }
void TGeoMap::SetColorFrame(TColor Value) { color_frame_ = Value; Changed(); }
void TGeoMap::SetConfinePanToMapImage(bool Value) {
  confine_pan_ = Value;
  if (Value) PanMapToFillWindow();
}
void TGeoMap::SetEmptyMsg(const std::string& Value) { empty_msg_ = Value; Changed(); }
void TGeoMap::SetFrameStyle(TFrameStyle Value) {
  if (Value == frame_style_) return;
  frame_style_ = Value;
  Changed();
}
void TGeoMap::SetGratLineDist(double Value) {
  grat_dist_ = !(Value >= 0) ? 0 : std::min(Value, 60.0);
  Changed();
}
void TGeoMap::SetUTMGridDist(int32_t Value) {
  utm_dist_ = std::clamp<int32_t>(Value, 0, 10000000);
  Changed();
}
void TGeoMap::SetShowGraticule(TShowGrat Value) {
  if (Value == show_grat_) return;
  show_grat_ = Value;
  Changed();
}
void TGeoMap::SetRandSampleLimit(int32_t Value) {
  if (Value <= 1000 || Value == rand_sample_limit_) return;
  rand_sample_limit_ = Value;
  Changed();
}
void TGeoMap::SetSuppressPaint(bool Value) {
  if (Value == suppress_paint_) return;
  suppress_paint_ = Value;
  if (!Value) Paint();
}

double TGeoMap::LastMClickLatitude() const {
  bool ok = false;
  double v = calib_->CalcLatitude(last_click_.X, last_click_.Y, ok);
  return ok ? v : 0;
}
double TGeoMap::LastMClickLongitude() const {
  bool ok = false;
  double v = calib_->CalcLongitude(last_click_.X, last_click_.Y, ok);
  return ok ? v : 0;
}

// --- coordinate pipeline ----------------------------------------------------

TPoint TGeoMap::ControlToMapImage(TPoint P) const {
  return {Rnd(P.X / mag_) + top_left_.X, Rnd(P.Y / mag_) + top_left_.Y};
}

TPoint TGeoMap::MapImageToControl(TPoint P) const {
  return {Rnd((P.X - static_cast<double>(top_left_.X)) * mag_),
          Rnd((P.Y - static_cast<double>(top_left_.Y)) * mag_)};
}

// --- images -------------------------------------------------------------------

void TGeoMap::CheckImageSize(int32_t W, int32_t H) const {
  if (static_cast<int64_t>(W) * H > MaxMapPixels)
    throw EQELGeoMapError("Component \"" + Name() + "\": Cannot use map image, maximum of " +
                          std::to_string(MaxMapPixels) + " pixels exceeded (size of map is " +
                          std::to_string(W) + " x " + std::to_string(H) + ")");
}

void TGeoMap::TakeImage(const TBitmap& Bitmap, const std::string& Name) {
  // Checked before anything changes, so a refused image leaves the map whole.
  CheckImageSize(Bitmap.Width(), Bitmap.Height());
  image_.Assign(&Bitmap);
  img_name_ = Name;
  img_w_ = image_.Width();
  img_h_ = image_.Height();
  buffer_.SetSize(img_w_, img_h_);
  top_left_ = {0, 0};
  // The calibration names its image, so that it is saved with it; the
  // calibration's repaint waits for the view's own.
  const bool suppressed = suppress_paint_;
  suppress_paint_ = true;
  calib_->SetImageSize(img_w_, img_h_);
  if (Name != "$unknown$") calib_->SetMapName(Name);
  suppress_paint_ = suppressed;
}

void TGeoMap::SetMapImgName(const std::string& Name) {
  std::string file = Name;
  if (OnMapImageRequest) OnMapImageRequest(this, file);
  cache_mag_ = 0;
  if (std::filesystem::is_regular_file(file)) {
    std::string ext = LowerExt(file);
    TBitmap loaded;
    bool have = true;
    // The bitmap and PNG readers have no stages of their own: they report
    // their start and end so a progress display still opens and closes.
    auto whole = [&](auto Load) {
      if (OnDataLoading) OnDataLoading(this, psStarting, 0);
      Load();
      if (OnDataLoading) OnDataLoading(this, psEnding, 100);
    };
    if (ext == ".jpg" || ext == ".jpeg") {
      TJPEGImage jpeg;
      jpeg.OnProgress = [this](TObject*, TProgressStage Stage, uint8_t Percent) {
        if (OnDataLoading) OnDataLoading(this, Stage, Percent);
      };
      jpeg.LoadFromFile(file);
      loaded.Assign(&jpeg);
    } else if (ext == ".bmp") {
      whole([&] { loaded.LoadFromFile(file); });
    } else if (ext == ".png") {
      whole([&] { LoadPNGFromFile(loaded, file); });
    } else {
      have = false;
    }
    if (have) {
      TakeImage(loaded, Name);
    } else {
      // A format not read here: the picture stays and takes the new name,
      // so a caller can name a picture it decoded itself and set as the bitmap.
      TBitmap kept;
      kept.Assign(&image_);
      TakeImage(kept, Name);
    }
  } else {
    // No such file: the view is left without a picture, and the calibration
    // without an image size and name (stale ones gave wrong corners and
    // resolution and were saved with it).
    img_name_.clear();
    img_w_ = img_h_ = 0;
    const bool suppressed = suppress_paint_;
    suppress_paint_ = true;
    calib_->SetImageSize(0, 0);
    calib_->SetMapName("");
    suppress_paint_ = suppressed;
  }
  Changed();
}

void TGeoMap::SetMapBitMap(const TBitmap& Bitmap) {
  cache_mag_ = 0;
  TakeImage(Bitmap, "$unknown$");
  Changed();
}

void TGeoMap::Clear() {
  calib_->ClearCalibData();
  calib_->SetCalibModel(cmUndefined);
  calib_->SetMapName("");
  calib_->SetMapCaption("");
  img_name_.clear();
  img_w_ = img_h_ = 0;
  Changed();
}

// --- navigation ---------------------------------------------------------------

void TGeoMap::PanMapToFillWindow() {
  if (top_left_.X > img_w_ - Width() / mag_) top_left_.X = Rnd(img_w_ - Width() / mag_);
  if (top_left_.Y > img_h_ - Height() / mag_) top_left_.Y = Rnd(img_h_ - Height() / mag_);
  top_left_.X = std::max(top_left_.X, 0);
  top_left_.Y = std::max(top_left_.Y, 0);
}

void TGeoMap::BringMapPixelToCenter(TPoint P) {
  top_left_ = {P.X - Rnd(Width() / mag_ / 2), P.Y - Rnd(Height() / mag_ / 2)};
  PanMapToFillWindow();
  Changed();
}

void TGeoMap::BringLocationToCenter(double Lat, double Long) {
  int32_t x = 0, y = 0;
  if (!calib_->CalcPixelCoords(Lat, Long, x, y)) return;
  int32_t hw = Rnd(Width() / mag_ / 2), hh = Rnd(Height() / mag_ / 2);
  top_left_.X = std::max(std::min(x - hw, img_w_ - 2 * hw), 0);
  top_left_.Y = std::max(std::min(y - hh, img_h_ - 2 * hh), 0);
  Changed();
}

void TGeoMap::ZoomFitPage() {
  if (img_w_ <= 0 || img_h_ <= 0) return;  // nothing to fit; a ratio would divide by zero
  mag_ = std::min(static_cast<double>(Height()) / img_h_, static_cast<double>(Width()) / img_w_);
  if (!(mag_ > 0)) mag_ = 1;
  top_left_ = {0, 0};
  Changed();
}

// --- zoom history -----------------------------------------------------------

void TGeoMap::ClearZoomHistory() {
  zoom_hist_.fill({});
  zoom_pos_ = 1;
  ZoomStateOnStack();
}

void TGeoMap::ZoomStateOnStack() {
  zoom_hist_[static_cast<size_t>(zoom_pos_ - 1)] = {top_left_.X, top_left_.Y, mag_};
  zoom_pos_ = zoom_pos_ % kZoomHistSize + 1;
}

TZoomHistEntry TGeoMap::GetZoomStackEntry(int32_t Back) const {
  if (Back < -(kZoomHistSize - 1) || Back > 0) return {};
  int32_t s = zoom_pos_ + Back - 1;
  if (s < 1) s += kZoomHistSize;
  return zoom_hist_[static_cast<size_t>(s - 1)];
}

void TGeoMap::ZoomHistory(int32_t Back) {
  if (Back < -(kZoomHistSize - 1) || Back > 0) return;
  TZoomHistEntry e = GetZoomStackEntry(Back);
  if (e == TZoomHistEntry{} || !(e.Mag > 0)) return;
  top_left_ = {e.TopLeftX, e.TopLeftY};
  mag_ = e.Mag;
  Changed();
}

void TGeoMap::DoZoomPanEvent() {
  if (OnZoomPan) OnZoomPan(this);
}

// --- rendering ----------------------------------------------------------------

void TGeoMap::Paint() {
  if (suppress_paint_) return;
  ConstructInternalMapImg();
  Canvas().SetCopyMode(cmSrcCopy);
  Canvas().CopyRect({0, 0, Width(), Height()}, buffer_.Canvas(), {0, 0, Width(), Height()});
}

void TGeoMap::ConstructInternalMapImg() {
  if (buffer_.Height() < Height() || buffer_.Width() < Width())
    buffer_.SetSize(std::max(buffer_.Width(), Width()), std::max(buffer_.Height(), Height()));
  DrawPicture(buffer_.Canvas(), true);
}

void TGeoMap::DrawPicture(TCanvas& C, bool ForScreen) {
  const int32_t vw = ViewWidth(), vh = ViewHeight();
  C.Pen().SetStyle(psSolid);
  C.Pen().SetMode(pmCopy);
  const TRect all{0, 0, vw, vh};
  C.Brush().SetStyle(bsSolid);
  C.Brush().SetColor(color_back_);
  C.Pen().SetColor(color_back_);
  if (img_name_.empty() || image_.Empty()) {
    C.Rectangle(all);
    C.Font().SetColor(color_frame_);
    C.TextOut(10, 10, empty_msg_);
  } else if (Visible() || !ForScreen) {
    FillAroundImage(C);
    const TStretchMode sm = anti_alias_ ? smSmooth : smNearest;
    // Copies use the cache when it fits their scale but never rebuild it:
    // the view would pay for a print at another scale on its next repaint.
    if (ForScreen && (cache_mag_ != mag_ || cache_aa_ != anti_alias_) && mag_ < cache_mag_limit_) {
      int32_t cw = std::max(1, Rnd(img_w_ * mag_)), ch = std::max(1, Rnd(img_h_ * mag_));
      cache_.SetSize(cw, ch);
      cache_.Canvas().SetStretchMode(sm);
      cache_.Canvas().StretchDraw({0, 0, cw, ch}, image_);
      cache_mag_ = mag_;
      cache_aa_ = anti_alias_;
    }
    C.SetCopyMode(cmSrcCopy);
    if (cache_mag_ != mag_ || cache_aa_ != anti_alias_) {
      // Smoothing averages the image pixels a screen pixel covers; enlarged,
      // a screen pixel covers part of one image pixel and averaging would
      // only blur the edges between them, at several times the cost.
      C.SetStretchMode(mag_ < 1 ? sm : smNearest);
      C.CopyRect(all, image_.Canvas(),
                 {top_left_.X, top_left_.Y, Rnd(vw / mag_ + top_left_.X), Rnd(vh / mag_ + top_left_.Y)});
    } else {
      int32_t sx = Rnd(mag_ * top_left_.X), sy = Rnd(mag_ * top_left_.Y);
      C.SetStretchMode(smNearest);
      C.CopyRect(all, cache_.Canvas(), {sx, sy, sx + vw, sy + vh});
    }
    if (OnBeforeRenderData) OnBeforeRenderData(this, C);
    if (show_grat_ != sgNone) DrawOverlay(C);
    DrawLandMarks(C);
    if (OnDataRendered) OnDataRendered(this, C);
    DrawHighLight(C);
  }
  if (ForScreen)
    QEL_qelbase::DrawFrame(C, frame_style_, 0, 0, vw - 1, vh - 1, 0xFFFFFF, 0xC0C0C0, 0x808080, 0, 0);
}

// The background shows only beside the image; filling the whole picture
// first would write every pixel twice. The strips reach a few pixels into
// the image (rounding of the stretched source rectangle can move its edge
// by up to half an image pixel), where the image copy overwrites them.
void TGeoMap::FillAroundImage(TCanvas& C) {
  const int32_t vw = ViewWidth(), vh = ViewHeight();
  const double margin = std::ceil(mag_) + 2;
  const double ix0 = -top_left_.X * mag_ + margin, ix1 = (img_w_ - static_cast<double>(top_left_.X)) * mag_ - margin;
  const double iy0 = -top_left_.Y * mag_ + margin, iy1 = (img_h_ - static_cast<double>(top_left_.Y)) * mag_ - margin;
  auto clampX = [&](double v) { return static_cast<int32_t>(std::clamp(std::floor(v), 0.0, static_cast<double>(vw))); };
  auto clampY = [&](double v) { return static_cast<int32_t>(std::clamp(std::floor(v), 0.0, static_cast<double>(vh))); };
  const int32_t x0 = clampX(ix0), x1 = std::max(x0, clampX(ix1)), y0 = clampY(iy0), y1 = std::max(y0, clampY(iy1));
  if (x0 >= x1 || y0 >= y1) {
    C.Rectangle(0, 0, vw, vh);
    return;
  }
  C.FillRect({0, 0, vw, y0});
  C.FillRect({0, y1, vw, vh});
  C.FillRect({0, y0, x0, y1});
  C.FillRect({x1, y0, vw, y1});
}

void TGeoMap::DrawImagePolyline(TCanvas& C, const std::vector<TPoint>& ImagePoints) {
  if (ImagePoints.empty()) return;
  TPoint p = MapImageToControl(ImagePoints[0]);
  C.MoveTo(p.X, p.Y);
  for (size_t i = 1; i < ImagePoints.size(); ++i) {
    p = MapImageToControl(ImagePoints[i]);
    C.LineTo(p.X, p.Y);
  }
}

void TGeoMap::DrawCalibPointMarker(TCanvas& C, TPoint P) {
  const int32_t x = P.X, y = P.Y;
  C.Pen().SetColor(color_points_);
  C.MoveTo(x - 8, y);
  C.LineTo(x + 8, y);
  C.MoveTo(x, y - 8);
  C.LineTo(x, y + 8);
  const std::pair<int32_t, TColor> rings[] = {{8, color_points_}, {9, 0xFFFFFF}, {10, color_points_}};
  for (auto [r, col] : rings) {
    C.Pen().SetColor(col);
    C.Polyline({{x - r, y}, {x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}});
  }
}

void TGeoMap::DrawParabolicGrid(TCanvas& C) {
  const bool lines = show_grat_ == sgLines || show_grat_ == sgPointsAndLines;
  const bool points = show_grat_ == sgPoints || show_grat_ == sgPointsAndLines;
  const TCalibData& d = calib_->Data();
  const auto& mat = calib_->GratMat();
  size_t row = 0;
  for (int32_t l = 0; l < d.NumGratLines; ++l) {
    const TGratLine& g = d.GratLines[static_cast<size_t>(l)];
    // The matrix holds a row only for lines with three points or more.
    if (g.NumPoints >= 3 && row < mat.size()) {
      const auto& k = mat[row++];
      if (lines) {
        C.Pen().SetColor(color_grat_);
        std::vector<TPoint> pts;
        const bool parallel = g.Kind == gtlParallel;
        const int32_t from = parallel ? top_left_.X : top_left_.Y;
        const double to = parallel ? ViewWidth() / mag_ + top_left_.X : ViewHeight() / mag_ + top_left_.Y;
        for (int32_t i = from;; ++i) {
          int32_t v = Rnd(k[2] + k[3] * i + k[4] * static_cast<double>(i) * i);
          pts.push_back(parallel ? TPoint{i, v} : TPoint{v, i});
          if (i >= to) break;
        }
        DrawImagePolyline(C, pts);
      }
    }
    if (points)
      for (int32_t p = 0; p < g.NumPoints; ++p)
        DrawCalibPointMarker(C, MapImageToControl({g.Points[static_cast<size_t>(p)].X,
                                                   g.Points[static_cast<size_t>(p)].Y}));
  }
}

void TGeoMap::DrawLatLongGrid(TCanvas& C, int Steps, bool StraightMeridians) {
  const TCoords& c = calib_->Data().Corners;
  const double latMin = std::min(c[gcoBottomLeft].Lat, c[gcoBottomRight].Lat);
  const double latMax = std::max(c[gcoTopLeft].Lat, c[gcoTopRight].Lat);
  const double longMin = std::min(c[gcoTopLeft].Long, c[gcoBottomLeft].Long);
  const double longMax = std::max(c[gcoTopRight].Long, c[gcoBottomRight].Long);
  C.Pen().SetColor(color_grat_);
  auto polyline = [&](auto pos, int n) {
    std::vector<TPoint> pts;
    for (int i = 0; i <= n; ++i) {
      auto [lat, lon] = pos(static_cast<double>(i) / n);
      int32_t x = 0, y = 0;
      if (calib_->CalcPixelCoords(lat, lon, x, y)) pts.push_back({x, y});
    }
    DrawImagePolyline(C, pts);
  };
  double h = grat_dist_ > 0 ? 1 / grat_dist_ : AutoLinesPerUnit(latMax - latMin);
  for (double phi = std::trunc(latMin * h) / h; phi < latMax; phi += 1 / h)
    polyline([&](double t) { return std::pair{phi, longMin + (longMax - longMin) * t}; }, Steps);
  h = grat_dist_ > 0 ? 1 / grat_dist_ : AutoLinesPerUnit(longMax - longMin);
  for (double lam = std::trunc(longMin * h) / h; lam < longMax; lam += 1 / h)
    polyline([&](double t) { return std::pair{latMin + (latMax - latMin) * t, lam}; },
             StraightMeridians ? 1 : Steps);
}

void TGeoMap::DrawUTMGrid(TCanvas& C) {
  // The corners in the map's own zone, straight from the pixel fit: converting
  // their latitudes and longitudes would put a corner beyond the zone boundary
  // into the neighbouring zone's frame, and the lines would stop short there.
  double eTL, nTL, eBL, nBL, eBR, nBR;
  if (!calib_->PixelToUTM(0, 0, nTL, eTL) || !calib_->PixelToUTM(0, img_h_, nBL, eBL) ||
      !calib_->PixelToUTM(img_w_, img_h_, nBR, eBR))
    return;
  double h;
  if (utm_dist_ >= 1) {
    h = 1.0 / utm_dist_;
  } else {
    double step = QEL_math1::Round125(std::fabs(nTL - nBL) / 10);
    h = step > 1 ? 1 / step : 1;
  }
  // A sheet of hundreds of kilometres at 1 m spacing would draw millions of
  // lines; keep the count to what a screen can show.
  if ((std::fabs(nTL - nBL) + std::fabs(eBR - eBL)) * h > 20000) return;
  C.Pen().SetColor(color_grat_);
  // Lines end at the image's edges where the image shows, wherever it has
  // been panned to (a box fixed at the control's origin would let them run
  // past the right and bottom edges of a panned image), and at the edges of
  // the picture.
  const double bx0 = std::max(0.0, -top_left_.X * mag_), by0 = std::max(0.0, -top_left_.Y * mag_);
  const double bx1 = std::min<double>(ViewWidth(), (img_w_ - static_cast<double>(top_left_.X)) * mag_);
  const double by1 = std::min<double>(ViewHeight(), (img_h_ - static_cast<double>(top_left_.Y)) * mag_);
  if (!(bx1 > bx0 && by1 > by0)) return;
  QEL_sline::TSLine line;
  auto draw = [&](TPoint P1, TPoint P2) {
    if (P1 == P2 || !line.LineFrom2Points(P1.X, P1.Y, P2.X, P2.Y)) return;
    double x1, y1, x2, y2;
    if (line.ClipBox(bx0, by0, bx1, by1, x1, y1, x2, y2)) {
      C.MoveTo(Rnd(x1), Rnd(y1));
      C.LineTo(Rnd(x2), Rnd(y2));
    }
  };
  for (double n = std::trunc(nBL * h) / h; n < nTL + 1 / h; n += 1 / h)
    draw(MapImageToControl({0, calib_->CalcUTMyFromNorthingX(0, n)}),
         MapImageToControl({img_w_, calib_->CalcUTMyFromNorthingX(img_w_, n)}));
  for (double e = std::trunc(eBL * h) / h; e < eBR; e += 1 / h)
    draw(MapImageToControl({calib_->CalcUTMxFromEastingY(0, e), 0}),
         MapImageToControl({calib_->CalcUTMxFromEastingY(img_h_, e), img_h_}));
}

void TGeoMap::DrawOverlay(TCanvas& C) {
  const TCalibData& d = calib_->Data();
  const TCalibModel model = calib_->CalibModel();
  const bool lines = show_grat_ == sgLines || show_grat_ == sgPointsAndLines;
  const bool points = show_grat_ == sgPoints || show_grat_ == sgPointsAndLines ||
                      (model == cmUTM && show_grat_ == sgPointsAndUTMGrid);
  switch (model) {
    case cmParabolicIp:
      DrawParabolicGrid(C);
      return;
    case cmUndefined:
      return;
    case cmBiquadraticPn:
      if (lines && d.NumCalPoints > 5) DrawLatLongGrid(C, 100, false);
      break;
    case cmConicConformal:
    case cmMillerCylindrical:
    case cmEquiRect:
    case cmUTM:
      if (lines && d.NumCalPoints > 2)
        DrawLatLongGrid(C, model == cmEquiRect || model == cmUTM ? 10 : 100, model == cmConicConformal);
      if (model == cmUTM && d.NumCalPoints > 2 && (show_grat_ == sgUTMGrid || show_grat_ == sgPointsAndUTMGrid))
        DrawUTMGrid(C);
      break;
  }
  if (points)
    for (int32_t i = 0; i < d.NumCalPoints; ++i)
      DrawCalibPointMarker(C, MapImageToControl({d.CalPoints[static_cast<size_t>(i)].X,
                                                 d.CalPoints[static_cast<size_t>(i)].Y}));
}

bool TGeoMap::MouseBox(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) {
  const TMouseActMode saved = mouse_action_;
  mouse_action_ = maNone;
  box_state_ = 1;
  // The end of input ends the wait too, or a headless caller would spin.
  while ((box_state_ == 1 || box_state_ == 2) && !Application().Terminated) Application().HandleMessage();
  const bool done = box_state_ == 3;
  if (done) {
    X1 = std::min(box_start_.X, box_end_.X), X2 = std::max(box_start_.X, box_end_.X);
    Y1 = std::min(box_start_.Y, box_end_.Y), Y2 = std::max(box_start_.Y, box_end_.Y);
  }
  box_state_ = 0;
  mouse_action_ = saved;
  return done;
}

// --- mouse --------------------------------------------------------------------

void TGeoMap::XorRect(TPoint A, TPoint B) {
  TCanvas& C = Canvas();
  C.Pen().SetMode(pmXor);
  C.Pen().SetColor(0xFFFFFF);
  C.Brush().SetStyle(bsClear);
  C.Rectangle(std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y));
  C.Pen().SetMode(pmCopy);
  C.Brush().SetStyle(bsSolid);
}

void TGeoMap::XorLine(TPoint A, TPoint B) {
  TCanvas& C = Canvas();
  C.Pen().SetMode(pmXor);
  C.Pen().SetColor(0xFFFFFF);
  C.MoveTo(A.X, A.Y);
  C.LineTo(B.X, B.Y);
  C.Pen().SetMode(pmCopy);
}

void TGeoMap::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  last_click_ = ControlToMapImage({X, Y});
  if (box_state_ == 1) {
    if (Button == mbRight) {
      box_state_ = 0;
    } else {
      box_start_ = box_cur_ = {X, Y};
      box_state_ = 2;
    }
  }
  if (mouse_action_ == maZoomWind && !zoom_wind_ && Button == mbLeft && X >= 0 && X <= Width() && Y >= 0 &&
      Y <= Height()) {
    zoom_wind_ = true;
    zoom_start_ = zoom_cur_ = {X, Y};
  }
  if (mouse_action_ == maRubberBand && Button == mbLeft) {
    if ((Shift & ssCtrl) != 0 && rb_on_) {
      if (OnContinueRubberBand) OnContinueRubberBand(this, last_click_);
      // The segment drawn so far stays; the next one starts here. Moving
      // the end too keeps the next erase from drawing a line that was
      // never there.
      rb_start_ = rb_end_ = {X, Y};
    } else if (!rb_on_) {
      rb_on_ = true;
      if (OnBeginRubberBand) OnBeginRubberBand(this, last_click_);
      rb_start_ = rb_end_ = {X, Y};
    } else {
      rb_on_ = false;
      XorLine(rb_start_, rb_end_);
      if (OnEndRubberBand) OnEndRubberBand(this, last_click_);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// The first move with the left button held starts a drag; later moves inside
// the control continue it (true); a move without the button ends it.
bool TGeoMap::DragContinues(bool Left, bool Inside, int32_t X, int32_t Y) {
  if (!Left) {
    drag_ = false;
    return false;
  }
  if (!drag_) {
    drag_ = true;
    drag_start_ = {X, Y};
    drag_offset_ = top_left_;
    return false;
  }
  return Inside;
}

void TGeoMap::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const bool left = (Shift & ssLeft) != 0;
  const bool inside = X >= 0 && X <= Width() && Y >= 0 && Y <= Height();
  if (box_state_ == 2) {
    XorRect(box_start_, box_cur_);
    box_cur_ = {std::clamp(X, 1, std::max(1, Width())), std::clamp(Y, 1, std::max(1, Height()))};
    XorRect(box_start_, box_cur_);
  }
  switch (mouse_action_) {
    case maPan:
    case maPanHoriz:
    case maPanVert:
      if (DragContinues(left, inside, X, Y)) {
        if (mouse_action_ != maPanVert) top_left_.X = drag_offset_.X + Rnd((drag_start_.X - X) / mag_);
        if (mouse_action_ != maPanHoriz) top_left_.Y = drag_offset_.Y + Rnd((drag_start_.Y - Y) / mag_);
        if (confine_pan_) PanMapToFillWindow();
        Changed();
        DoZoomPanEvent();
      }
      break;
    case maZoomWind:
      if (zoom_wind_) {
        XorRect(zoom_start_, zoom_cur_);
        zoom_cur_ = {std::clamp(X, 0, Width()), std::clamp(Y, 0, Height())};
        XorRect(zoom_start_, zoom_cur_);
      }
      break;
    case maZoomDrag:
      if (DragContinues(left, inside, X, Y)) {
        const TPoint c{Rnd(Width() / mag_ / 2) + top_left_.X, Rnd(Height() / mag_ / 2) + top_left_.Y};
        // Measured from the start of the drag, so holding the mouse above the
        // start keeps enlarging; the floor keeps the factor positive however
        // far the mouse goes down or right.
        double f = 1 - 0.05 * (drag_start_.X - X) / Width() + static_cast<double>(drag_start_.Y - Y) / Height();
        mag_ *= std::max(f, 1.0 / 64);
        top_left_ = {c.X - Rnd(Width() / mag_ / 2), c.Y - Rnd(Height() / mag_ / 2)};
        Changed();
        DoZoomPanEvent();
      }
      break;
    case maRubberBand:
      if (rb_on_) {
        XorLine(rb_start_, rb_end_);
        rb_end_ = {X, Y};
        XorLine(rb_start_, rb_end_);
      }
      break;
    default:
      break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TGeoMap::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // A release ends a pan or zoom drag at once; waiting for a move without
  // the button would let the next press continue from the old start point.
  drag_ = false;
  if (box_state_ == 2) {
    XorRect(box_start_, box_cur_);
    if (Button == mbRight) {
      box_state_ = 0;
    } else {
      box_end_ = {X, Y};
      box_state_ = 3;
    }
  }
  if (mouse_action_ == maZoomWind && zoom_wind_) {
    zoom_wind_ = false;
    if (Button == mbRight) {
      XorRect(zoom_start_, zoom_cur_);
    } else if (Button == mbLeft && zoom_start_.X != zoom_cur_.X && zoom_start_.Y != zoom_cur_.Y) {
      TPoint a{std::min(zoom_start_.X, X), std::min(zoom_start_.Y, Y)};
      TPoint b{std::max(zoom_start_.X, X), std::max(zoom_start_.Y, Y)};
      TPoint p1 = ControlToMapImage(a), p2 = ControlToMapImage(b);
      if (p1.X != p2.X && p1.Y != p2.Y) {
        const double dx = std::abs(p2.X - p1.X), dy = std::abs(p2.Y - p1.Y);
        mag_ = dy < dx ? Width() / dx : Height() / dy;
        top_left_ = {p1.X + Rnd((p2.X - p1.X - Width() / mag_) / 2), p1.Y + Rnd((p2.Y - p1.Y - Height() / mag_) / 2)};
        Changed();
        DoZoomPanEvent();
      }
    }
  }
  if (mouse_action_ == maPan || mouse_action_ == maPanHoriz || mouse_action_ == maPanVert ||
      mouse_action_ == maZoomDrag)
    ZoomStateOnStack();
}

bool TGeoMap::MouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) {
  bool handled = TCustomControl::MouseWheel(Shift, WheelDelta, X, Y);
  if (!handled) {
    if (WheelDelta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, Shift, {X, Y}, handled);
    if (WheelDelta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, Shift, {X, Y}, handled);
  }
  return handled;
}

}  // namespace QEL_geomap
