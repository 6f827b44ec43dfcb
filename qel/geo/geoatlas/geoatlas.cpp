#include <qel/geo/geoatlas/geoatlas.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <qel/platform/streams/streams.h>

namespace QEL_geoatlas {

using namespace QEL_platform;
using QEL_geomap::TGeoMap;
namespace fs = std::filesystem;

namespace {

// The name a file is known by: absolute and with "." and ".." and symbolic
// links resolved as far as the path exists. Case is kept.
std::string ResolvedPath(const std::string& FileName) {
  std::error_code ec;
  const fs::path a = fs::absolute(FileName, ec);
  if (ec) return fs::path(FileName).lexically_normal().string();
  const fs::path p = fs::weakly_canonical(a, ec);
  return ec ? a.lexically_normal().string() : p.string();
}

// Whether (Lat, Long) lies in the quadrilateral of the corners, edges
// included; a quadrilateral without area holds nothing. The corners go round
// in either sense; the test takes the sense from the signed area.
bool InQuad(double Lat, double Long, const TCoords& C) {
  double area = 0;
  for (int k = 0; k < 4; ++k) {
    const auto& a = C[static_cast<size_t>(k)];
    const auto& b = C[static_cast<size_t>((k + 1) % 4)];
    area += a.Long * b.Lat - b.Long * a.Lat;
  }
  if (!(area != 0)) return false;
  for (int k = 0; k < 4; ++k) {
    const auto& a = C[static_cast<size_t>(k)];
    const auto& b = C[static_cast<size_t>((k + 1) % 4)];
    const double side = (b.Long - a.Long) * (Lat - a.Lat) - (b.Lat - a.Lat) * (Long - a.Long);
    if (!(side * area >= 0)) return false;
  }
  return true;
}

// The first calibration in the file. The document is read into memory in
// a few large pieces first: the line reader takes a file a few bytes at a
// time, which would dominate the registration of large atlases. A file too
// large to be a calibration is parsed from the disk as it is.
bool ReadCalibration(const std::string& FileName, QEL_geomap::TCalibData& Data, QEL_geomap::TCalibModel& Model) {
  constexpr int64_t kInMemory = int64_t{1} << 22, kPiece = int64_t{1} << 13;
  try {
    TFileStream f(FileName, fmOpenRead);
    TMemoryStream m;
    std::vector<char> piece(static_cast<size_t>(kPiece));
    for (int64_t n; m.Size() <= kInMemory && (n = f.Read(piece.data(), kPiece)) > 0;) m.WriteBuffer(piece.data(), n);
    if (m.Size() > kInMemory) {
      // A device or a pipe could go on for ever.
      std::error_code ec;
      if (!fs::is_regular_file(FileName, ec)) return false;
      f.Seek(0, soBeginning);
      return QEL_geomap::ParseCalibData(f, "", Data, Model);
    }
    m.Seek(0, soBeginning);
    return QEL_geomap::ParseCalibData(m, "", Data, Model);
  } catch (const Exception&) {
    return false;  // missing, unreadable or malformed: unusable alike
  }
}

// The part of the segment P-Q inside the box (Liang-Barsky); false when none.
bool ClipSegment(double& Px, double& Py, double& Qx, double& Qy, double X0, double Y0, double X1, double Y1) {
  double t0 = 0, t1 = 1;
  const double dx = Qx - Px, dy = Qy - Py;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {Px - X0, X1 - Px, Py - Y0, Y1 - Py};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  Qx = Px + t1 * dx, Qy = Py + t1 * dy;
  Px = Px + t0 * dx, Py = Py + t0 * dy;
  return true;
}

}  // namespace

TGeoAtlas::TGeoAtlas(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(100, 50, 480, 320);
  panel_ = new TPanel(this);
  panel_->SetParent(this);
  panel_->SetHeight(33);
  panel_->SetAlign(alTop);

  pointer_ = new TSpeedButton(this);
  pointer_->SetParent(panel_);
  pointer_->SetBounds(3, 3, 26, 26);
  zoom_ = new TSpeedButton(this);
  zoom_->SetParent(panel_);
  zoom_->SetBounds(pointer_->Left() + pointer_->Width() + 3, 3, 26, 26);
  for (TSpeedButton* b : {pointer_, zoom_}) {
    b->Flat = true;
    b->GroupIndex = 999;
    b->NumGlyphs = 2;
    b->OnClick = [this](TObject* Sender) { ButtonClicked(Sender); };
  }
  MakePointerGlyph(pointer_->Glyph());
  MakeZoomGlyph(zoom_->Glyph());
  pointer_->SetDown(true);

  list_ = new TComboBox(this);
  list_->SetParent(panel_);
  list_->Style = csDropDownList;
  list_->SetBounds(zoom_->Left() + zoom_->Width() + 10, 5, 300, list_->Height());
  list_->OnChange = [this](TObject*) { ListChanged(); };

  map_ = new TGeoMap(this);
  map_->SetParent(this);
  map_->SetAlign(alClient);
  map_->SetEmptyMsg("TGeoAtlas: Empty");
  map_->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    MapMouseDown(S, B, Sh, X, Y);
  };
  map_->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    if (OnMouseUp) OnMouseUp(S, B, Sh, X, Y);
  };
  map_->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
    if (OnMouseMove) OnMouseMove(S, Sh, X, Y);
  };
  map_->OnClick = [this](TObject* S) {
    if (OnClick) OnClick(S);
  };
  map_->OnDblClick = [this](TObject* S) {
    if (OnDblClick) OnDblClick(S);
  };
  map_->OnDataRendered = [this](TObject*, TCanvas& C) { DrawOutlines(C); };
  map_->OnMapImageRequest = [this](TObject*, std::string& FileName) { ImageRequested(FileName); };

  Screen().SetCursor(crGeoZoom, MakeZoomCursor());
  Screen().SetCursor(crGeoHand, MakeHandCursor());
}

TGeoAtlas::~TGeoAtlas() {
  // The parts go while the atlas is still whole: their handlers point into it.
  DestroyComponents();
}

// --- properties -----------------------------------------------------------------

bool TGeoAtlas::CmdPanelVisible() const { return panel_->Visible(); }
void TGeoAtlas::SetCmdPanelVisible(bool Value) { panel_->SetVisible(Value); }

void TGeoAtlas::SetMapOutlineColor(TColor Value) {
  outline_color_ = Value;
  map_->Refresh();
}

void TGeoAtlas::SetMapOutlineVisible(bool Value) {
  outline_visible_ = Value;
  map_->Refresh();
}

void TGeoAtlas::SetMinResDiff(double Value) { min_res_diff_ = Value > 0 ? Value : 0; }

// --- registration ---------------------------------------------------------------

std::string TGeoAtlas::ListItem(const TMapDefinition& D) const {
  return D.Caption.empty() ? D.FileName : D.Caption;
}

void TGeoAtlas::RebuildList() {
  list_->Items().Clear();
  for (const TMapDefinition& d : maps_) list_->Items().Add(ListItem(d));
  list_->SetItemIndex(-1);
}

bool TGeoAtlas::RegisterMap(const std::string& FileName) {
  QEL_geomap::TCalibData data;
  QEL_geomap::TCalibModel model = QEL_geomap::cmUndefined;
  if (!ReadCalibration(FileName, data, model)) return false;
  TMapDefinition d;
  d.FileName = FileName;
  d.Caption = data.Caption;
  d.Resolution = std::isfinite(data.Resolution) && data.Resolution > 0 ? data.Resolution : 0;
  d.Corners = data.Corners;
  d.Path = ResolvedPath(FileName);
  const auto [it, added] = by_path_.try_emplace(d.Path, NumMaps());
  const int32_t pos = it->second;
  // Appending or replacing one item keeps the list as a rebuild would make
  // it, without a rebuild per registration (quadratic for large atlases).
  if (added) {
    maps_.push_back(std::move(d));
    list_->Items().Add(ListItem(maps_.back()));
  } else {
    maps_[static_cast<size_t>(pos)] = std::move(d);
    list_->Items().SetString(pos, ListItem(maps_[static_cast<size_t>(pos)]));
  }
  index_stale_ = true;
  return true;
}

void TGeoAtlas::UnregisterMap(int32_t Index) {
  if (Index < 1 || Index > NumMaps()) return;
  const int32_t selected = list_->ItemIndex() + 1;
  by_path_.erase(maps_[static_cast<size_t>(Index - 1)].Path);
  maps_.erase(maps_.begin() + (Index - 1));
  for (auto& [path, pos] : by_path_)
    if (pos >= Index) --pos;
  if (current_ == Index) current_ = 0;
  else if (current_ > Index) --current_;
  index_stale_ = true;
  RebuildList();
  if (selected == Index) {
    // The map that takes the number is shown; with none (or one that
    // cannot be shown) the view is emptied rather than left on a map the
    // atlas no longer has.
    if (!SelectMap(selected)) {
      current_ = 0;
      map_->Clear();
    }
  } else {
    // The list lost its selection in the rebuild; it follows the map shown.
    if (selected > 0) list_->SetItemIndex(selected > Index ? selected - 2 : selected - 1);
    map_->Refresh();
  }
}

int32_t TGeoAtlas::IndexOfMap(const std::string& FileName) const {
  const auto it = by_path_.find(ResolvedPath(FileName));
  return it == by_path_.end() ? 0 : it->second + 1;
}

TMapDefinition TGeoAtlas::GetMapDef(int32_t Index) const {
  if (Index < 1 || Index > NumMaps()) return {};
  return maps_[static_cast<size_t>(Index - 1)];
}

// --- selection ------------------------------------------------------------------

void TGeoAtlas::ImageRequested(std::string& FileName) const {
  if (current_ < 1 || current_ > NumMaps()) return;
  const fs::path dir = fs::path(maps_[static_cast<size_t>(current_ - 1)].Path).parent_path();
  const fs::path beside = dir / fs::path(FileName).filename();
  std::error_code ec;
  if (fs::is_regular_file(beside, ec)) FileName = beside.string();
  else FileName = (dir / FileName).string();  // an absolute name stays as it is
}

bool TGeoAtlas::SelectMap(int32_t Index) {
  if (Index < 1 || Index > NumMaps()) return false;
  const TMapDefinition& d = maps_[static_cast<size_t>(Index - 1)];
  // The atlas's own reader looks first: it refuses a file that holds no
  // calibration, or a device that would never end, before the view changes.
  QEL_geomap::TCalibData probe;
  QEL_geomap::TCalibModel model = QEL_geomap::cmUndefined;
  if (!ReadCalibration(d.Path, probe, model)) return false;
  QEL_geomap::TGeoCalibration& cal = map_->Calibration();
  const QEL_geomap::TCalibData keepData = cal.Data();
  const QEL_geomap::TCalibModel keepModel = cal.CalibModel();
  const int32_t keepCurrent = current_;
  current_ = Index;
  try {
    map_->SetSuppressPaint(true);
    (void)cal.LoadCalDataFromXML(d.Path, "");
    map_->SetMapImgName(cal.Data().MapName);
    map_->SetSuppressPaint(false);
  } catch (const Exception&) {
    // An image the view refuses: back to the map shown before.
    current_ = keepCurrent;
    cal.Assign(keepData, keepModel);
    map_->SetSuppressPaint(false);
    return false;
  }
  list_->SetItemIndex(Index - 1);
  return true;
}

void TGeoAtlas::ListChanged() {
  // A choice that cannot be shown puts the list back on the map that is.
  if (!SelectMap(list_->ItemIndex() + 1)) list_->SetItemIndex(current_ - 1);
  if (OnCBoxMapsChange) OnCBoxMapsChange(this);
}

// --- choosing a map -------------------------------------------------------------

void TGeoAtlas::EnsureIndex() const {
  if (!index_stale_) return;
  std::vector<TCoords> extents;
  extents.reserve(maps_.size());
  for (const TMapDefinition& d : maps_) extents.push_back(d.Corners);
  index_.Build(extents);
  index_stale_ = false;
}

template <class Eligible, class Better>
int32_t TGeoAtlas::FindMap(double Lat, double Long, Eligible&& Takes, Better&& Prefers) const {
  EnsureIndex();
  int32_t best = -1;
  double bestRes = 0;
  index_.ForEachCandidate(Lat, Long, [&](int32_t k) {
    const TMapDefinition& d = maps_[static_cast<size_t>(k)];
    if (!(d.Resolution > 0 && d.Resolution < 1E10) || !Takes(d.Resolution) || !InQuad(Lat, Long, d.Corners)) return;
    if (best < 0 || Prefers(d.Resolution, bestRes) || (d.Resolution == bestRes && k < best)) {
      best = k;
      bestRes = d.Resolution;
    }
  });
  return best + 1;
}

int32_t TGeoAtlas::FindMapZoomIn(double Lat, double Long, double Resolution) const {
  const double gain = min_res_diff_ / 100;
  const bool unknown = !(Resolution > 0);
  return FindMap(
      Lat, Long, [&](double r) { return unknown || (Resolution - r) / Resolution > gain; },
      [](double r, double b) { return r > b; });
}

int32_t TGeoAtlas::FindMapZoomOut(double Lat, double Long, double Resolution) const {
  return FindMap(
      Lat, Long, [&](double r) { return r > Resolution; }, [](double r, double b) { return r < b; });
}

bool TGeoAtlas::ZoomIn(double Lat, double Long, double Resolution) {
  const int32_t m = FindMapZoomIn(Lat, Long, Resolution);
  if (m == 0 || !SelectMap(m)) return false;
  map_->BringLocationToCenter(Lat, Long);
  return true;
}

bool TGeoAtlas::ZoomOut(double Lat, double Long, double Resolution) {
  const int32_t m = FindMapZoomOut(Lat, Long, Resolution);
  if (m == 0 || !SelectMap(m)) return false;
  map_->BringLocationToCenter(Lat, Long);
  return true;
}

// --- buttons and mouse ----------------------------------------------------------

void TGeoAtlas::ButtonClicked(TObject* Sender) {
  const bool zooming = zoom_->Down();
  // The view covers the atlas: it shows the cursor too.
  SetCursor(zooming ? crGeoZoom : crHandPoint);
  map_->SetCursor(zooming ? crGeoZoom : crHandPoint);
  map_->SetAllowPan(!zooming);
  if (OnClick) OnClick(Sender);
  if (Sender == zoom_ && OnZoomButClick) OnZoomButClick(this);
  if (Sender == pointer_ && OnPointerButClick) OnPointerButClick(this);
}

// The resolution of the map shown: the registered one, which is what the
// choice compares with (the view's own figure is recomputed from the image
// and may differ in the last digits, enough to pick the same map again on
// zooming out); the view's when no map is current.
double TGeoAtlas::CurrentResolution() const {
  if (current_ >= 1 && current_ <= NumMaps()) return maps_[static_cast<size_t>(current_ - 1)].Resolution;
  return map_->Calibration().Data().Resolution;
}

void TGeoAtlas::MapMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(Sender, Button, Shift, X, Y);
  if (!zoom_->Down()) return;
  // A view without a usable calibration has no clicked position; the view's
  // own accessors would report (0, 0) and zoom into the Gulf of Guinea.
  double lat = 0, lon = 0;
  const TPoint p = map_->LastClick();
  if (!map_->Calibration().PixelToGeo(p.X, p.Y, lat, lon)) return;
  if (Button == mbLeft) (void)ZoomIn(lat, lon, CurrentResolution());
  else (void)ZoomOut(lat, lon, CurrentResolution());
}

// --- outlines -------------------------------------------------------------------

void TGeoAtlas::DrawOutlines(TCanvas& C) {
  if (!outline_visible_) return;
  C.Pen().SetColor(outline_color_);
  C.Pen().SetStyle(psSolid);
  C.Pen().SetMode(pmCopy);
  const int32_t shown = current_;
  const QEL_geomap::TGeoCalibration& cal = map_->Calibration();
  const TPoint tl = map_->TopLeft();
  const double mag = map_->Magnification();
  // Lines are clipped to a margin round the view before they reach the
  // canvas, which would otherwise walk every pixel of an outline far away.
  const double x0 = -2, y0 = -2, x1 = map_->Width() + 2.0, y1 = map_->Height() + 2.0;
  static constexpr int kRound[5] = {QEL_geomap::gcoTopRight, QEL_geomap::gcoTopLeft, QEL_geomap::gcoBottomLeft,
                                    QEL_geomap::gcoBottomRight, QEL_geomap::gcoTopRight};
  for (int32_t m = 1; m <= NumMaps(); ++m) {
    if (m == shown) continue;
    const TCoords& c = maps_[static_cast<size_t>(m - 1)].Corners;
    bool have = false;  // a corner that cannot be converted is left out
    double px = 0, py = 0;
    for (int k : kRound) {
      double x = 0, y = 0;
      if (!cal.GeoToPixel(c[static_cast<size_t>(k)].Lat, c[static_cast<size_t>(k)].Long, x, y)) continue;
      x = (std::nearbyint(x) - tl.X) * mag, y = (std::nearbyint(y) - tl.Y) * mag;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      if (have) {
        double ax = px, ay = py, bx = x, by = y;
        if (ClipSegment(ax, ay, bx, by, x0, y0, x1, y1)) {
          C.MoveTo(static_cast<int32_t>(std::nearbyint(ax)), static_cast<int32_t>(std::nearbyint(ay)));
          C.LineTo(static_cast<int32_t>(std::nearbyint(bx)), static_cast<int32_t>(std::nearbyint(by)));
          // LineTo leaves the end pixel out; the next piece starts there.
        }
      }
      px = x, py = y, have = true;
    }
  }
}

}  // namespace QEL_geoatlas
