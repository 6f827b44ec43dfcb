/*
 * Implements the map viewer window. The constructor hosts the TGeoMap in a TControlWidget and
 * attaches map handlers: the press and zoom/pan handlers put one entry per gesture into back_, the
 * press and release handlers pause and restore smoothing, and the resize handler refits an unmoved
 * map. Loads go through OpenCalibration, which validates everything before touching the map.
 * Programmatic view changes go through ChangeView, which records the earlier view for ZoomBack.
 * ShowViewInfo and PositionText feed the status bar.
 */
#include <qel/qt/viewers/map_viewer.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

#include <qel/geo/geobasics/utm.h>
#include <qel/platform/graphics/graphics.h>

namespace QEL_qtviewers {

using namespace QEL_geomap;
using QEL_platform::TMouseButton;
using QEL_platform::TShiftState;

namespace {

// Cap on back_: RememberView drops the oldest entry once the 17th arrives, so at most 16 views can
// be stepped back through.
constexpr size_t kBackSteps = 16;

// "47.07123° N": five decimals are about a metre.
std::string DegreesText(double Value, char Positive, char Negative) {
  char text[40];
  // The largest value, 180 degrees, formats as "180.00000" followed by the degree byte, a space
  // and the letter, far below 40 bytes; the sign goes into the letter, so -16.5 with 'N'/'S' gives
  // "16.50000° S".
  std::snprintf(text, sizeof text, "%.5f\xB0 %c", std::fabs(Value), Value < 0 ? Negative : Positive);
  return text;
}

// Maps each byte to one character, so the Latin-1 degree sign from DegreesText and Latin-1
// captions and messages display correctly.
QString FromLatin1(const std::string& S) { return QString::fromLatin1(S.data(), static_cast<qsizetype>(S.size())); }

}  // namespace

// The widget starts without a control and is parented to the window, so Qt deletes it; map_ is
// owned separately by the unique_ptr.
TMapViewer::TMapViewer(QWidget* Parent)
    : QMainWindow(Parent), map_(std::make_unique<TGeoMap>()), view_(new QEL_qthost::TControlWidget(nullptr, this)),
      position_(new QLabel(this)), info_(new QLabel(this)) {
  map_->SetEmptyMsg("no map: File > Open calibration");
  map_->SetFrameStyle(QEL_qelbase::fsNone);
  map_->SetMouseAction(QEL_qelbase::maPan);
  map_->OnMouseMove = [this](QEL_platform::TObject*, TShiftState, int32_t X, int32_t Y) { ShowPositionAt(X, Y); };
  map_->OnMouseDown = [this](QEL_platform::TObject*, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // Only the left button starts a tracked gesture; the view is captured before the map has
    // changed anything.
    if (Button != QEL_platform::mbLeft) return;
    pressed_view_ = CurrentView();
    pressed_ = true;
    // A zoom box is drawn by the map itself, so neither the smoothing pause nor the early pan
    // start applies.
    if (ZoomBoxMode()) return;
    // Above the scaled cache's range every frame is resampled; smoothing
    // that takes longer than a frame, so a drag draws nearest pixels and
    // the release draws the smooth picture again.
    if (map_->AntiAlias() && map_->Magnification() >= map_->CacheMagLimit()) {
      smoothing_paused_ = true;
      map_->SetAntiAlias(false);
    }
    // The map starts a pan at the first move; starting it here makes the
    // picture follow the mouse from the press on.
    map_->MouseMove(Shift, X, Y);
  };
  map_->OnMouseUp = [this](QEL_platform::TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    // The release of any button restores smoothing, but only if a press paused it.
    if (!smoothing_paused_) return;
    smoothing_paused_ = false;
    map_->SetAntiAlias(true);
  };
  map_->OnZoomPan = [this](QEL_platform::TObject*) {
    // The first view change after a press records the pre-press view once; clearing pressed_ keeps
    // the rest of the drag from adding entries, and a press that moves nothing adds none.
    if (pressed_ && CurrentView() != pressed_view_) {
      RememberView(pressed_view_);
      pressed_ = false;
    }
    ShowViewInfo();
  };
  // While nobody has moved the map, it stays fitted to the window.
  map_->OnResize = [this](QEL_platform::TObject*) {
    // MapWidth() > 0 means an image is loaded; the new fit becomes fitted_view_ because fitting at
    // the new size yields a different view.
    if (map_->MapWidth() > 0 && CurrentView() == fitted_view_) {
      map_->ZoomFitPage();
      fitted_view_ = CurrentView();
      ShowViewInfo();
    }
  };
  // Attached only after all handlers are set, so events from the hosted map already reach them.
  view_->SetControl(map_.get());
  setCentralWidget(view_);
  statusBar()->addWidget(position_, 1);
  statusBar()->addPermanentWidget(info_);
  BuildActions();
  setWindowTitle("Map viewer");
  resize(800, 600);
  ShowViewInfo();
}

TMapViewer::~TMapViewer() {
  // The members, including map_, are destroyed before the QMainWindow base deletes its child
  // view_, so the widget must let go of the map first.
  view_->SetControl(nullptr);
}

void TMapViewer::BuildActions() {
  QMenu* file = menuBar()->addMenu("&File");
  QAction* open = file->addAction("&Open calibration...", this, [this] { OpenCalibrationDialog(); });
  open->setShortcut(QKeySequence::Open);
  QAction* marks = file->addAction("&Landmarks...", this, [this] { OpenLandmarksDialog(); });
  marks->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  file->addSeparator();
  file->addAction("&Quit", QKeySequence::Quit, this, [this] { close(); });

  QMenu* view = menuBar()->addMenu("&View");
  // A QActionGroup is exclusive by default, so Pan and Zoom box are checked one at a time.
  auto* mode = new QActionGroup(this);
  pan_ = view->addAction("&Pan", this, [this] { SetZoomBoxMode(false); });
  zoom_box_ = view->addAction("&Zoom box", this, [this] { SetZoomBoxMode(true); });
  for (QAction* a : {pan_, zoom_box_}) a->setCheckable(true), mode->addAction(a);
  pan_->setChecked(true);
  zoom_box_->setShortcut(QKeySequence(Qt::Key_Z));
  pan_->setShortcut(QKeySequence(Qt::Key_P));
  // The result is dropped; ShowViewInfo disables the action while back_ is empty.
  back_action_ = view->addAction("&Back", this, [this] { (void)ZoomBack(); });
  back_action_->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence::Back});
  QAction* fit = view->addAction("&Fit", this, [this] { FitPage(); });
  fit->setShortcut(QKeySequence(Qt::Key_F));
  view->addSeparator();
  // Checkable actions pass their new state, which the setters apply together with the exclusivity
  // rules.
  graticule_ = view->addAction("&Graticule", this, [this](bool On) { SetGraticule(On); });
  utm_ = view->addAction("&UTM grid", this, [this](bool On) { SetUTMGrid(On); });
  points_ = view->addAction("Calibration &points", this, [this](bool On) { SetCalibPoints(On); });
  for (QAction* a : {graticule_, utm_, points_}) a->setCheckable(true);
  graticule_->setShortcut(QKeySequence(Qt::Key_G));
  utm_->setShortcut(QKeySequence(Qt::Key_U));

  QToolBar* bar = addToolBar("View");
  bar->setMovable(false);
  bar->addAction(open);
  bar->addSeparator();
  for (QAction* a : {pan_, zoom_box_, back_action_, fit}) bar->addAction(a);
  bar->addSeparator();
  for (QAction* a : {graticule_, utm_, points_}) bar->addAction(a);
}

TZoomHistEntry TMapViewer::CurrentView() const {
  return {map_->TopLeft().X, map_->TopLeft().Y, map_->Magnification()};
}

bool TMapViewer::OpenCalibration(const std::string& FileName, std::string& Error) {
  namespace fs = std::filesystem;
  if (!fs::is_regular_file(FileName)) {
    Error = "cannot open " + FileName;
    return false;
  }
  try {
    // Read aside first: a document without a calibration or with a missing
    // image must not leave the map half replaced.
    TGeoCalibration read;
    // The result reports the graticule fit, which a map calibrated by
    // reference points alone does not have: judge by what was read.
    (void)read.LoadCalDataFromXML(FileName, "");
    // The load result is ignored; a document with neither reference points nor graticule lines
    // calibrates nothing.
    if (read.Data().NumCalPoints == 0 && read.Data().NumGratLines == 0) {
      Error = "no calibration in " + FileName;
      return false;
    }
    fs::path image = read.Data().MapName;
    // A relative image name is resolved against the document's folder, e.g. "maps/a.xml" naming
    // "a.jpg" gives "maps/a.jpg".
    if (image.is_relative()) image = fs::path(FileName).parent_path() / image;
    if (!fs::is_regular_file(image)) {
      Error = "cannot find the map image " + image.string();
      return false;
    }
    // Painting stays suppressed while the map is replaced; each exit after this point, including
    // the catch, turns it back on.
    map_->SetSuppressPaint(true);
    // A picture that cannot be decoded raises before the map changes; one
    // of a kind the map does not read leaves its name unchanged.
    map_->SetMapImgName(image.string());
    // An unsupported format leaves the old name, so comparing names detects the rejection.
    if (map_->MapImgName() != image.string()) {
      map_->SetSuppressPaint(false);
      Error = "cannot read the map image " + image.string() + " (JPEG, PNG or BMP)";
      return false;
    }
    // Old history and landmarks belong to the previous image; the calibration is recalculated
    // before ZoomFitPage uses it.
    map_->ClearZoomHistory();
    map_->RemoveAllLandMarks();
    map_->Calibration().Assign(read.Data(), read.CalibModel());
    map_->Calibration().RecalcCalibration();
    map_->ZoomFitPage();
    map_->SetSuppressPaint(false);
  } catch (const std::exception& e) {
    map_->SetSuppressPaint(false);
    Error = e.what();
    return false;
  }
  // Earlier views refer to the previous image; storing the fitted view lets later resizes keep
  // fitting.
  back_.clear();
  pressed_ = false;
  fitted_view_ = CurrentView();
  const std::string& caption = map_->Calibration().GetMapCaption();
  // With no caption the title is the file name, e.g. "alps.xml - Map viewer".
  setWindowTitle(FromLatin1((caption.empty() ? std::filesystem::path(FileName).filename().string() : caption) +
                            " - Map viewer"));
  ShowViewInfo();
  return true;
}

bool TMapViewer::OpenLandmarks(const std::string& FileName, std::string& Error) {
  if (!std::filesystem::is_regular_file(FileName)) {
    Error = "cannot open " + FileName;
    return false;
  }
  try {
    if (!map_->LoadLandMarks(FileName, "")) {
      Error = "no landmark list in " + FileName;
      return false;
    }
  } catch (const std::exception& e) {
    Error = e.what();
    return false;
  }
  // A repaint draws the new landmarks; ShowViewInfo updates their count.
  map_->Invalidate();
  ShowViewInfo();
  return true;
}

void TMapViewer::OpenCalibrationDialog() {
  QString name = QFileDialog::getOpenFileName(this, "Open calibration", QString(),
                                              "Calibrations (*.xml);;All files (*)");
  std::string error;
  // An empty name means the dialog was cancelled; the local 8-bit encoding matches what the file
  // system calls expect.
  if (!name.isEmpty() && !OpenCalibration(name.toLocal8Bit().toStdString(), error))
    QMessageBox::warning(this, "Map viewer", FromLatin1(error));
}

void TMapViewer::OpenLandmarksDialog() {
  QString name = QFileDialog::getOpenFileName(this, "Open landmarks", QString(), "Landmarks (*.xml);;All files (*)");
  std::string error;
  if (!name.isEmpty() && !OpenLandmarks(name.toLocal8Bit().toStdString(), error))
    QMessageBox::warning(this, "Map viewer", FromLatin1(error));
}

void TMapViewer::SetZoomBoxMode(bool On) {
  map_->SetMouseAction(On ? QEL_qelbase::maZoomWind : QEL_qelbase::maPan);
  (On ? zoom_box_ : pan_)->setChecked(true);
}

bool TMapViewer::ZoomBoxMode() const { return map_->MouseAction() == QEL_qelbase::maZoomWind; }

void TMapViewer::RememberView(const TZoomHistEntry& View) {
  back_.push_back(View);
  // Erasing the front is linear, but back_ never holds more than 17 entries.
  if (back_.size() > kBackSteps) back_.erase(back_.begin());
}

bool TMapViewer::ZoomBack() {
  if (back_.empty()) return false;
  const TZoomHistEntry e = back_.back();
  back_.pop_back();
  // Both parts of the view are restored with one repaint; the restored view is not pushed onto
  // back_ again.
  map_->SetSuppressPaint(true);
  map_->SetMagnification(e.Mag);
  map_->SetTopLeft({e.TopLeftX, e.TopLeftY});
  map_->SetSuppressPaint(false);
  ShowViewInfo();
  return true;
}

void TMapViewer::ChangeView(const std::function<void()>& Change) {
  const TZoomHistEntry before = CurrentView();
  map_->SetSuppressPaint(true);
  Change();
  map_->SetSuppressPaint(false);
  // Only real changes are recorded: fitting a map that is already fitted adds no entry.
  if (CurrentView() != before) RememberView(before);
  ShowViewInfo();
}

void TMapViewer::FitPage() {
  ChangeView([this] { map_->ZoomFitPage(); });
  // Taken after the fit, so a later resize refits only while this exact view is shown.
  fitted_view_ = CurrentView();
}

void TMapViewer::ZoomTo(double Magnification, double Lat, double Long) {
  ChangeView([&] {
    if (Magnification > 0) map_->SetMagnification(Magnification);
    map_->BringLocationToCenter(Lat, Long);
  });
}

void TMapViewer::ZoomTo(double Magnification) {
  // The centre image pixel is taken before magnifying, e.g. control (400,300) of an 800 x 600
  // view, so the same spot stays in the middle afterwards.
  const QEL_platform::TPoint middle = map_->ControlToMapImage({map_->Width() / 2, map_->Height() / 2});
  ChangeView([&] {
    if (Magnification > 0) map_->SetMagnification(Magnification);
    map_->BringMapPixelToCenter(middle);
  });
}

void TMapViewer::ApplyOverlay() {
  const bool grat = graticule_->isChecked(), utm = utm_->isChecked(), points = points_->isChecked();
  // The UTM grid takes precedence if both are checked; the calibration points combine with either
  // grid or stand alone.
  map_->SetShowGraticule(utm    ? (points ? sgPointsAndUTMGrid : sgUTMGrid)
                         : grat ? (points ? sgPointsAndLines : sgLines)
                                : (points ? sgPoints : sgNone));
}

void TMapViewer::SetGraticule(bool On) {
  graticule_->setChecked(On);
  if (On) utm_->setChecked(false);
  ApplyOverlay();
}

void TMapViewer::SetUTMGrid(bool On) {
  utm_->setChecked(On);
  if (On) graticule_->setChecked(false);
  ApplyOverlay();
}

void TMapViewer::SetCalibPoints(bool On) {
  points_->setChecked(On);
  ApplyOverlay();
}

std::string TMapViewer::PositionText(int32_t X, int32_t Y) const {
  // With no image loaded the status text is empty.
  if (map_->MapWidth() == 0) return "";
  // Unrounded: at magnification 4 with left 50, X = 101 gives 75.25, so positions change within an
  // image pixel.
  const double px = X / map_->Magnification() + map_->TopLeft().X;
  const double py = Y / map_->Magnification() + map_->TopLeft().Y;
  // Pixel i covers i-0.5 to i+0.5, so a 1000-pixel-wide map accepts px from -0.5 up to but not
  // including 999.5.
  if (px < -0.5 || py < -0.5 || px >= map_->MapWidth() - 0.5 || py >= map_->MapHeight() - 0.5)
    return "outside the map";
  double lat, lon;
  if (!map_->Calibration().PixelToGeo(px, py, lat, lon)) return "no position: the calibration is incomplete";
  std::string text = DegreesText(lat, 'N', 'S') + "  " + DegreesText(lon, 'E', 'W');
  int32_t zone;
  double easting, northing;
  QEL_geobasics::LatLongToUTM(lat, lon, map_->Calibration().GetEllipsoid(), zone, easting, northing);
  // A zone above zero means UTM is defined at this position; otherwise only degrees are shown.
  if (zone > 0) {
    int32_t band_zone;
    char band;
    QEL_geobasics::GeoToUTMZone(lat, lon, band_zone, band);
    char utm[80];
    std::snprintf(utm, sizeof utm, "    UTM %d%c  %.0f E  %.0f N", zone, band, easting, northing);
    text += utm;
  }
  return text;
}

void TMapViewer::ShowPositionAt(int32_t X, int32_t Y) { position_->setText(FromLatin1(PositionText(X, Y))); }

QString TMapViewer::PositionShown() const { return position_->text(); }

void TMapViewer::ShowViewInfo() {
  char text[80];
  // %.3g keeps three significant digits, e.g. 0.25 stays 0.25 and 1500 shows as 1.5e+03.
  std::snprintf(text, sizeof text, "magnification %.3g   landmarks %d", map_->Magnification(),
                map_->NumLandMarks());
  info_->setText(text);
  // Guards calls made before BuildActions has created the action.
  if (back_action_) back_action_->setEnabled(!back_.empty());
}

}  // namespace QEL_qtviewers
