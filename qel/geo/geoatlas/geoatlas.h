// The atlas: a visual control that joins many calibrated maps into one
// navigable whole. It holds a map view (TGeoMap) and above it a command
// panel with a pointer button, a zoom button and a list of the registered
// maps. Maps are registered by their calibration files; in zoom mode a left
// click switches to the next more detailed map that holds the clicked
// position and any other button to the next less detailed one, with the
// view centred on the position. The outlines of the other maps are drawn
// over the current one.
//
// Choosing a map (FindMapZoomIn / FindMapZoomOut, used by ZoomIn / ZoomOut):
// - The candidates are the maps whose corner quadrilateral holds the
//   position, its edges included, so that maps sharing an edge leave no gap
//   between them. Maps without a resolution (0) are never chosen.
// - Zooming in from resolution R (metres per pixel) takes, among the
//   candidates whose resolution r improves on R by more than MinResDiff
//   percent ((R - r) / R > MinResDiff / 100), the one with the largest r:
//   the least step that is still a real gain. An unknown R (0, negative or
//   not a number) takes the least detailed candidate, the map an atlas
//   is entered with.
// - Zooming out takes, among the candidates with r > R (and r below 1E10),
//   the one with the smallest r.
// - Ties: among candidates of equal resolution the map registered first
//   (the lowest number) wins, so the choice never depends on the order in
//   which the index hands out candidates.
// The candidates come from an index on the map extents (TMapExtentIndex), so
// a choice costs about the logarithm of the number of maps, not a scan; the
// index is rebuilt lazily on the first choice after a registration.
//
// Longitudes are plain numbers, as in the calibration: a map across the
// 180th meridian (corners from +170 to -170) is not understood.
//
// Map identity and file names: names keep their case (file systems here are
// case-sensitive). Two registrations are the same map when their names
// resolve to the same file (std::filesystem::weakly_canonical); the map then
// keeps its number and takes the newer name and data. There is no limit to
// the number of maps but memory.
//
// Map images are looked up beside their calibration files first (the file
// name part of the name in the calibration), then at that name taken
// relative to the calibration file's directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <qel/geo/geoatlas/extentindex.h>
#include <qel/geo/geomap/calib.h>
#include <qel/geo/geomap/geomap.h>
#include <qel/platform/controls/controls.h>
#include <qel/platform/graphics/screen.h>

namespace QEL_geoatlas {

using QEL_geomap::TCoords;
using QEL_platform::TColor;
using QEL_platform::TNotifyEvent;

// One registered map.
struct TMapDefinition {
  std::string FileName;   // the calibration file as registered (case kept)
  std::string Caption;    // from the calibration file
  double Resolution = 0;  // metres per pixel from the calibration file; 0 when it has none
  TCoords Corners{};      // top left, bottom left, bottom right, top right
  std::string Path;       // FileName resolved: what identifies the map and what is loaded
};

// Cursor numbers the atlas registers with the screen object.
inline constexpr QEL_platform::TCursor crGeoZoom = 1000;
inline constexpr QEL_platform::TCursor crGeoHand = 1001;

// The pictures the atlas draws in code: button glyphs of 40 x 20 pixels
// (the normal and the greyed 20 x 20 glyph side by side) and 32 x 32
// monochrome cursors (black lines on white).
void MakePointerGlyph(QEL_platform::TBitmap& Glyph);
void MakeZoomGlyph(QEL_platform::TBitmap& Glyph);
QEL_platform::TCursorImage MakeZoomCursor();  // hot spot (6, 6): the middle of the lens
QEL_platform::TCursorImage MakeHandCursor();  // hot spot (0, 0): the finger tip

class TGeoAtlas : public QEL_platform::TCustomControl {
 public:
  explicit TGeoAtlas(QEL_platform::TComponent* AOwner = nullptr);
  ~TGeoAtlas() override;

  bool CmdPanelVisible() const;
  void SetCmdPanelVisible(bool Value);
  TColor MapOutlineColor() const { return outline_color_; }
  void SetMapOutlineColor(TColor Value);
  bool MapOutlineVisible() const { return outline_visible_; }
  void SetMapOutlineVisible(bool Value);
  // Least gain of resolution for zooming in, percent (default 10). Values
  // below 0 or not a number count as 0: zooming in never goes to a coarser map.
  double MinResDiff() const { return min_res_diff_; }
  void SetMinResDiff(double Value);

  // Reads the first calibration in FileName; false (nothing changes) when
  // the file cannot be read or holds no valid calibration. Registering does
  // not select the map.
  bool RegisterMap(const std::string& FileName);
  // Index outside 1..NumMaps does nothing. Removing the map shown in the
  // list selects the one that takes its number (none when it was the last).
  void UnregisterMap(int32_t Index);
  // Shows map Index: false for an index out of range or a calibration that
  // cannot be loaded (the view and the list then stay as they were). A map
  // image that cannot be found leaves the view empty but the map selected.
  bool SelectMap(int32_t Index);
  // Definition of map Index; for Index outside 1..NumMaps one with empty
  // strings and resolution 0.
  TMapDefinition GetMapDef(int32_t Index) const;
  int32_t NumMaps() const { return static_cast<int32_t>(maps_.size()); }
  // The number of the map registered from this file (by any path); 0: none.
  int32_t IndexOfMap(const std::string& FileName) const;
  // The map shown (0: none).
  int32_t CurrentMap() const { return current_; }

  // The map to show for the position (see the header note); 0 when none.
  int32_t FindMapZoomIn(double Lat, double Long, double Resolution) const;
  int32_t FindMapZoomOut(double Lat, double Long, double Resolution) const;
  // Select the map found and centre the view on the position; false (and
  // nothing changes) when no map qualifies.
  bool ZoomIn(double Lat, double Long, double Resolution);
  bool ZoomOut(double Lat, double Long, double Resolution);

  // The parts of the control.
  QEL_geomap::TGeoMap& MapView() { return *map_; }
  QEL_platform::TPanel& CmdPanel() { return *panel_; }
  QEL_platform::TSpeedButton& PointerButton() { return *pointer_; }
  QEL_platform::TSpeedButton& ZoomButton() { return *zoom_; }
  QEL_platform::TComboBox& MapList() { return *list_; }

  // Mouse events of the embedded map view (Sender: the map view) arrive
  // through the inherited OnMouseDown, OnMouseMove, OnMouseUp, OnClick and
  // OnDblClick; a click on either button fires OnClick too (Sender: the button).
  TNotifyEvent OnZoomButClick;
  TNotifyEvent OnPointerButClick;
  TNotifyEvent OnCBoxMapsChange;

 private:
  void ButtonClicked(QEL_platform::TObject* Sender);
  void MapMouseDown(QEL_platform::TObject* Sender, QEL_platform::TMouseButton Button,
                    QEL_platform::TShiftState Shift, int32_t X, int32_t Y);
  void ListChanged();
  void DrawOutlines(QEL_platform::TCanvas& C);
  void ImageRequested(std::string& FileName) const;
  void RebuildList();
  std::string ListItem(const TMapDefinition& D) const;
  void EnsureIndex() const;
  double CurrentResolution() const;
  template <class Eligible, class Better>
  int32_t FindMap(double Lat, double Long, Eligible&& Takes, Better&& Prefers) const;

  QEL_geomap::TGeoMap* map_ = nullptr;
  QEL_platform::TPanel* panel_ = nullptr;
  QEL_platform::TSpeedButton* pointer_ = nullptr;
  QEL_platform::TSpeedButton* zoom_ = nullptr;
  QEL_platform::TComboBox* list_ = nullptr;

  std::vector<TMapDefinition> maps_;
  std::unordered_map<std::string, int32_t> by_path_;  // resolved path -> 0-based position
  mutable TMapExtentIndex index_;
  mutable bool index_stale_ = false;
  int32_t current_ = 0;
  TColor outline_color_ = 0xFF0000;
  bool outline_visible_ = true;
  double min_res_diff_ = 10;
};

}  // namespace QEL_geoatlas
