// A map viewer window: one calibrated map image (TGeoMap) in a Qt main
// window with menus and a tool bar to open a calibration and a landmark list,
// pan, zoom into a box, go back to earlier views, fit the map to the window
// and switch the graticule, the UTM grid and the calibration points; the
// status bar shows the position under the mouse in degrees and UTM.
//
// The map's own mouse handling does the panning and the zoom box; the window
// adds four things to it:
//   - a drag pans by the distance from the press (the map alone starts the
//     drag at the first move, which loses the pixels moved before it);
//   - above the magnification of the map's scaled cache a drag draws with
//     nearest pixels, and the release smooths the picture again: resampling
//     a full-screen view smoothly takes several frames, nearest pixels keep
//     up with 60 frames per second;
//   - a back history of up to 16 earlier views, one entry per finished pan,
//     zoom box, fit or load (the map's own ring also records presses that
//     moved nothing, so stepping back through it can stand still);
//   - positions under the mouse from the unrounded image pixel
//     (x / magnification + left), so they change smoothly when zoomed in.
// Positions are the calibration's; UTM uses the calibration's ellipsoid and
// the standard zone of the position (none beyond 84 N and 80 S).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include <qel/geo/geomap/geomap.h>
#include <qel/qt/qthost/controlwidget.h>

class QAction;
class QLabel;

namespace QEL_qtviewers {

class TMapViewer : public QMainWindow {
 public:
  explicit TMapViewer(QWidget* Parent = nullptr);
  ~TMapViewer() override;

  QEL_geomap::TGeoMap& Map() { return *map_; }
  QEL_qthost::TControlWidget& View() { return *view_; }

  // Reads the calibration document and the map image it names (a relative
  // name is taken from the document's folder) and fits the map into the
  // window. On failure (no such file, no calibration in it, a malformed
  // document, a missing or unreadable image) Error says why and the map
  // shows what it showed before.
  bool OpenCalibration(const std::string& FileName, std::string& Error);
  // Replaces the landmarks by the first landmark list of the document.
  bool OpenLandmarks(const std::string& FileName, std::string& Error);

  // The left button drags a zoom box (true) or pans the map (false).
  void SetZoomBoxMode(bool On);
  bool ZoomBoxMode() const;
  // Returns to the view before the latest change; false when there is none.
  bool ZoomBack();
  int32_t BackSteps() const { return static_cast<int32_t>(back_.size()); }
  void FitPage();
  // Shows the map at the magnification (when positive) centred on the
  // position; a step the back history remembers.
  void ZoomTo(double Magnification, double Lat, double Long);
  // The same about the centre of the view.
  void ZoomTo(double Magnification);
  // Overlays. Graticule and UTM grid exclude each other: switching one on
  // switches the other off.
  void SetGraticule(bool On);
  void SetUTMGrid(bool On);
  void SetCalibPoints(bool On);

  // The status text for the control pixel (X, Y): latitude and longitude,
  // UTM zone, easting and northing, or why there is no position.
  std::string PositionText(int32_t X, int32_t Y) const;
  // What the status bar shows now.
  QString PositionShown() const;
  void ShowPositionAt(int32_t X, int32_t Y);

 private:
  void BuildActions();
  void ApplyOverlay();
  void RememberView(const QEL_geomap::TZoomHistEntry& View);
  // Runs a change of the view with one repaint, remembering the view before.
  void ChangeView(const std::function<void()>& Change);
  void ShowViewInfo();
  void OpenCalibrationDialog();
  void OpenLandmarksDialog();
  QEL_geomap::TZoomHistEntry CurrentView() const;

  std::unique_ptr<QEL_geomap::TGeoMap> map_;
  QEL_qthost::TControlWidget* view_;
  QLabel* position_;
  QLabel* info_;
  QAction* zoom_box_ = nullptr;
  QAction* pan_ = nullptr;
  QAction* back_action_ = nullptr;
  QAction* graticule_ = nullptr;
  QAction* utm_ = nullptr;
  QAction* points_ = nullptr;
  std::vector<QEL_geomap::TZoomHistEntry> back_;
  // The view when the left button went down, stored once the gesture has
  // changed it.
  QEL_geomap::TZoomHistEntry pressed_view_;
  bool pressed_ = false;
  bool smoothing_paused_ = false;
  // The view of the last fit: while it is shown, a resize fits again.
  QEL_geomap::TZoomHistEntry fitted_view_;
};

}  // namespace QEL_qtviewers
