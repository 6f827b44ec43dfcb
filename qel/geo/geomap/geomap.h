// The map view: a control that shows one scanned map image, pans and zooms
// it with the mouse and draws the graticule and the calibration points of
// its calibration over it.
//
// Three coordinate systems meet. Control pixels are the visible area (origin
// top-left), image pixels the map image, and geographic positions come from
// the calibration (TGeoCalibration). With m = Magnification (screen pixels
// per image pixel) and T = TopLeft (the image pixel at the control's corner):
//   ControlToMapImage(x, y) = (round(x / m) + Tx, round(y / m) + Ty)
//   MapImageToControl(x, y) = (round((x - Tx) m), round((y - Ty) m))
// rounding to the nearest integer with halves to even. A round trip control
// -> image -> control is exact for m <= 1 and within m / 2 + 1/2 pixels above.
//
// Everything is drawn into an off-screen buffer and copied to the control's
// surface in one step. Below CacheMagLimit the whole image is kept scaled by
// the current magnification (the scaled cache) so that panning a reduced
// view copies pixels instead of resampling them every frame.
//
// Limits and defined behaviour where the arithmetic has no value:
// - Images above 3,000,000 pixels are refused with EQELGeoMapError before
//   anything is replaced: the map keeps its image, name and size.
// - A magnification that is zero, negative or not a number is refused with
//   EQELGeoMapError (it would divide by zero in every conversion).
// - ZoomFitPage without an image leaves the view as it is.
// - Automatic graticule spacing over a zero span of latitude or longitude
//   uses one line per degree instead of looping for ever.
// - The zoom-drag factor is kept above 1/64 so the magnification stays
//   positive however far the mouse is dragged.
// - UTM grid lines end at the image's edges wherever the image has been
//   panned to, not at a box fixed at the control's origin.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>
#include <string>

#include <qel/base/drawing/drawing.h>
#include <qel/base/qelbase/qelbase.h>
#include <qel/geo/geomap/calib.h>
#include <qel/geo/geomap/landmarks.h>
#include <qel/platform/controls/controls.h>
#include <qel/platform/graphics/graphics.h>
#include <qel/platform/imaging/imaging.h>

namespace QEL_geomap {

using QEL_platform::TBitmap;
using QEL_platform::TCanvas;
using QEL_platform::TColor;
using QEL_platform::TPoint;
using QEL_platform::TRect;
using QEL_qelbase::TFrameStyle;
using QEL_qelbase::TMouseActMode;
using QEL_qelbase::TRectDouble;

// One zoom-history entry; all three zero means empty.
struct TZoomHistEntry {
  int32_t TopLeftX = 0, TopLeftY = 0;
  double Mag = 0;
  bool operator==(const TZoomHistEntry&) const = default;
};

// What is drawn over the image.
enum TShowGrat : uint8_t { sgNone, sgPoints, sgLines, sgPointsAndLines, sgUTMGrid, sgPointsAndUTMGrid };

using TRenderEvent = std::function<void(QEL_platform::TObject* Sender, TCanvas& Canvas)>;
using TMapImgRequestEvent = std::function<void(QEL_platform::TObject* Sender, std::string& FileName)>;
using TZoomPanEvent = std::function<void(QEL_platform::TObject* Sender)>;
// APoint is the image pixel under the mouse.
using TOnRubberBandActionEvent = std::function<void(QEL_platform::TObject* Sender, TPoint APoint)>;
// Fired for a wheel turn that OnMouseWheel left unhandled; MousePos in
// control pixels.
using TMouseWheelUpDownEvent = std::function<void(QEL_platform::TObject* Sender, QEL_platform::TShiftState Shift,
                                                  TPoint MousePos, bool& Handled)>;
// Draws extra content on the blank image of CreateAndLoadEmptyMap.
using TEmptyMapDrawProc = void (*)(QEL_platform::TObject* Sender, TCanvas& Canvas, double LatLow, double LongLow,
                                   double LatHigh, double LongHigh, int32_t Width, int32_t Height);

inline constexpr int64_t kMaxMapPixels = 3000000;
inline constexpr int kZoomHistSize = 16;
// Largest picture CopyToBMP and the printing routines render in one piece.
inline constexpr int64_t kMaxRenderPixels = 100000000;

class TGeoMap : public QEL_platform::TCustomControl {
 public:
  explicit TGeoMap(QEL_platform::TComponent* AOwner = nullptr);
  ~TGeoMap() override;

  // The calibration tying image pixels to positions (owned by the map).
  TGeoCalibration& Calibration() { return *calib_; }
  const TGeoCalibration& Calibration() const { return *calib_; }

  double Magnification() const { return mag_; }
  void SetMagnification(double Value);
  TPoint TopLeft() const { return top_left_; }
  void SetTopLeft(TPoint Value);

  // Largest image the map accepts, kMaxMapPixels unless a program that
  // knows it has the memory (a benchmark of big sheets) raises it.
  static int64_t MaxMapPixels;

  int32_t MapWidth() const { return img_w_; }
  int32_t MapHeight() const { return img_h_; }
  const TBitmap& MapImage() const { return image_; }
  const TBitmap& Buffer() const { return buffer_; }
  // The scaled cache and the magnification it was made for (0: none).
  const TBitmap& ScaledCache() const { return cache_; }
  double CacheMag() const { return cache_mag_; }

  // Loads a JPEG (.jpg, .jpeg), Windows bitmap (.bmp) or PNG (.png) image;
  // a missing file empties the map. An existing file of any other type is
  // not read: the bitmap stays as it was and takes the new name (with its
  // size and TopLeft (0, 0), as after a load). See the header note on
  // oversized images.
  const std::string& MapImgName() const { return img_name_; }
  void SetMapImgName(const std::string& Name);
  // Takes a copy of Bitmap as the image (name "$unknown$").
  void SetMapBitMap(const TBitmap& Bitmap);

  bool AllowPan() const { return mouse_action_ == QEL_qelbase::maPan; }
  void SetAllowPan(bool Value);
  TMouseActMode MouseAction() const { return mouse_action_; }
  void SetMouseAction(TMouseActMode Value) { mouse_action_ = Value; }
  // Smooth scaling of reduced views (area averaging); enlarged views are
  // nearest-pixel either way.
  bool AntiAlias() const { return anti_alias_; }
  void SetAntiAlias(bool Value);
  double CacheMagLimit() const { return cache_mag_limit_; }
  void SetCacheMagLimit(double Value);
  TColor ColorBackGnd() const { return color_back_; }
  void SetColorBackGnd(TColor Value);
  TColor ColorGraticule() const { return color_grat_; }
  void SetColorGraticule(TColor Value);
  TColor ColorCalibPoints() const { return color_points_; }
  void SetColorCalibPoints(TColor Value);
  TColor ColorFrame() const { return color_frame_; }
  void SetColorFrame(TColor Value);
  bool ConfinePanToMapImage() const { return confine_pan_; }
  void SetConfinePanToMapImage(bool Value);
  const std::string& EmptyMsg() const { return empty_msg_; }
  void SetEmptyMsg(const std::string& Value);
  TFrameStyle FrameStyle() const { return frame_style_; }
  void SetFrameStyle(TFrameStyle Value);
  double GratLineDist() const { return grat_dist_; }
  void SetGratLineDist(double Value);  // degrees, clamped to 0..60 (0 automatic)
  int32_t UTMGridDist() const { return utm_dist_; }
  void SetUTMGridDist(int32_t Value);  // metres, clamped to 0..10000000 (0 automatic)
  TShowGrat ShowGraticule() const { return show_grat_; }
  void SetShowGraticule(TShowGrat Value);
  int32_t RandSampleLimit() const { return rand_sample_limit_; }
  void SetRandSampleLimit(int32_t Value);
  bool SuppressPaint() const { return suppress_paint_; }
  void SetSuppressPaint(bool Value);

  // The image pixel of the last press and its position (0 when the
  // calibration cannot convert it).
  TPoint LastClick() const { return last_click_; }
  double LastMClickLatitude() const;
  double LastMClickLongitude() const;

  TPoint ControlToMapImage(TPoint P) const;
  TPoint MapImageToControl(TPoint P) const;

  void PanMapToFillWindow();
  void BringMapPixelToCenter(TPoint P);
  void BringLocationToCenter(double Lat, double Long);
  void ZoomFitPage();

  // Sixteen slots written round-robin; Back 0 is the latest stored state,
  // -15 the oldest. Other values of Back do nothing.
  void ZoomHistory(int32_t Back);
  void ClearZoomHistory();
  void ZoomStateOnStack();
  TZoomHistEntry GetZoomStackEntry(int32_t Back) const;
  void DoZoomPanEvent();

  // Writes the image as JPEG (quality 90) named after FileName with ".jpg"
  // beside the calibration document FileName with ".xml".
  void SaveMap(const std::string& FileName, const std::string& DataID);
  // Renames the image file (the new name reduced to safe characters, in the
  // same directory, with the same extension); false when there is no image
  // file, no usable name, or the rename fails.
  bool RenameMapImg(const std::string& NewName);
  // Rescales the image and the pixels of its calibration; a factor that is
  // not positive, or a result above the pixel limit, is refused.
  void ResizeMap(double Factor);
  void ResizeMap(int32_t MaxSize);
  // The visible picture with a black frame, to the platform clipboard.
  void CopyToClipboard();

  // The calibration's model, UTM zone and hemisphere as properties of the
  // view: setting one refits and repaints.
  TCalibModel CalibModel() const { return calib_->CalibModel(); }
  void SetCalibModel(TCalibModel Value);
  int32_t UTMZone() const { return calib_->GetUTMZone(); }
  void SetUTMZone(int32_t Value);
  THemisphere UTMHemisphere() const { return calib_->GetUTMHemisphere(); }
  void SetUTMHemisphere(THemisphere Value);
  // The calibration file last loaded by name. Setting it loads the first
  // calibration of an existing file with its image; a missing file empties
  // the view (no image name, size 0) and leaves the name as it was.
  const std::string& CalDatName() const { return cal_dat_name_; }
  void SetCalDatName(const std::string& FileName);

  // Reads the calibration DataID (the first one when empty) like
  // TGeoCalibration::LoadCalDataFromXML, then loads the map image it names
  // (through OnMapImageRequest like MapImgName) and refits with the image's
  // size. True once the calibration is read, with or without graticule
  // lines; false, with calibration and image unchanged, when the file holds
  // no such calibration; a malformed document raises EQELGeoMapError.
  bool LoadCalDataFromXML(const std::string& FileName, const std::string& DataID);

  // Makes a blank map with a latitude/longitude grid: the image (FileName
  // with ".bmp") holds two frames 30 and 26 pixels inside its border and
  // grey dashed parallels and meridians LatGridDist and LongGridDist
  // degrees apart, labelled at both ends; DrawProc may add to it. A
  // biquadratic calibration of nine points (FileName with ".xml") is written
  // and loaded with the image. Reversed ranges are put in order, grid
  // distances <= 0 become 1 degree, sizes below 100 become 100.
  // A range of zero extent or a value that is not finite raises
  // EQELGeoMapError before any file is written (the grid positions divide
  // by the extent and the calibration would have no solution), and so does
  // an image above the pixel limit. A grid distance finer than one
  // line per pixel of the grid area is widened to that.
  void CreateAndLoadEmptyMap(const std::string& FileName, double LatLow, double LongLow, double LatHigh,
                             double LongHigh, double LatGridDist, double LongGridDist, int32_t Width, int32_t Height,
                             TEmptyMapDrawProc DrawProc = nullptr);

  // Copies and prints. These render the map as the view draws it (image,
  // overlay, landmarks, highlight; no frame) at any scale, without touching
  // the view's own magnification, pan offset or scaled cache. A scale is in
  // output pixels per image pixel; a part of the map is an image rectangle
  // (corners in any order; beyond the image the background colour shows).
  // A scale that is not positive or finite raises EQELGeoMapError, and so
  // does a rendering above kMaxRenderPixels.
  //
  // CopyToBMP: the image rectangle (Left, Top)-(Right, Bottom) at Scale,
  // drawn into Bitmap with its top-left corner at Pos; the bitmap grows to
  // hold it (it never shrinks).
  void CopyToBMP(TBitmap& Bitmap, const TPoint& Pos, double Scale, int32_t Left, int32_t Top, int32_t Right,
                 int32_t Bottom);
  // The whole map at magnification 1 to the platform clipboard.
  void CopyEntireMapToClipboard();
  // The size on paper (printer pixels) of the image rectangle Rect printed
  // PrintWidth printer pixels wide: Width = PrintWidth and Height in the
  // rectangle's proportion; both 0 for an empty rectangle or width.
  void CalcExtentsOfPrint(const TRect& Rect, int32_t PrintWidth, int32_t& Width, int32_t& Height) const;
  // On the current page of the open platform printer (EPrinter when it is
  // not printing):
  // - the whole map at Scale with its top-left corner at (X, Y); X and Y
  //   return the page pixel just beyond its bottom-right corner;
  // - the image rectangle Rect at (X, Y), PrintWidth printer pixels wide;
  // - the image rectangle (Left, Top)-(Right, Bottom) at Pos, scaled by
  //   ScalePercent printer pixels per 100 image pixels.
  void CopyToOpenPrinter(int32_t& X, int32_t& Y, double Scale);
  void CopyToOpenPrinter(const TRect& Rect, int32_t X, int32_t Y, int32_t PrintWidth);
  void CopyToOpenPrinter(const TPoint& Pos, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                         int32_t ScalePercent);
  // Prints the whole map as one document on the platform printer: at
  // ScaleF printer pixels per image pixel, tiled over as many pages as it
  // takes (left to right, then down), or fitted onto one page when ScaleF
  // is 0. Pages keep a margin of half an inch. Without an image nothing is
  // printed; a negative or non-finite ScaleF, or a scale that would take
  // more than 1000 pages, raises EQELGeoMapError before anything is printed.
  void PrintIt(double ScaleF);

  // Lets the user drag a rectangle: runs the application's message loop
  // until the box is completed (true; control pixels, ordered so that
  // X1 <= X2 and Y1 <= Y2) or aborted by the right button, MouseBoxAbort
  // or the end of input (false). MouseAction is suspended meanwhile.
  bool MouseBox(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2);
  void MouseBoxAbort() { box_state_ = 0; }

  // Draws the whole picture into the off-screen buffer.
  void ConstructInternalMapImg();
  // Empties the calibration and the image name (the bitmap stays).
  void Clear();

  // Landmarks (1-based positions). Additions and removals ask
  // OnLandMarkAction first, which may veto them; RemoveAllLandMarks() asks
  // nobody. Removing several compacts the list by moving the last
  // survivors into the holes, so survivors do not keep their order. A class
  // argument below -1 or above 255 means every class.
  int32_t NumLandMarks() const { return static_cast<int32_t>(landmarks_.size()); }
  void AddLandMark(const TLandMark& LandMark);
  void AddLandMark(double Lat, double Long, double Alti);
  void AddLandMark(double Lat, double Long, double Alti, const std::string& Id, double Date);
  void AddLandMark(double Lat, double Long, double Alti, const std::string& CapText, int32_t CapSize,
                   TColor CapColor);
  void AddLandMark(double Lat, double Long, double Alti, const std::string& Id, double Date,
                   const std::string& CapText, int32_t CapSize, TColor CapColor);
  void AddLandMark(double Lat, double Long, double Alti, TLandMarkElement Element, uint8_t Class,
                   const std::string& Id, double Date, int32_t UserTag, TColor ColorFg, TColor ColorBg,
                   int32_t Size, bool Transp, int32_t Dir, int32_t Leng);
  // The nearest landmark of the class in squared degrees (ties: the first);
  // 0 when none qualifies.
  int32_t FindLandMark(double Lat, double Long, int32_t Class) const;
  int32_t RemoveLandMark(double Lat, double Long, int32_t Class);
  // Every landmark strictly closer than Radius (degrees, as FindLandMark).
  int32_t RemoveLandMark(double Lat, double Long, int32_t Class, double Radius);
  int32_t RemoveLandMark(const TRectDouble& Rect, int32_t Class);  // strictly inside
  void RemoveLastLandMark();
  void RemoveAllLandMarks(uint8_t Class);
  void RemoveAllLandMarks();  // also clears the highlight
  // Outside 1..NumLandMarks reading gives a default record, writing does nothing.
  TLandMark LandMarkData(int32_t Index) const;
  void SetLandMarkData(int32_t Index, const TLandMark& LandMark);
  bool ClassVisibility(uint8_t Class) const { return class_vis_[Class]; }
  void SetClassVisibility(uint8_t Class, bool Visible);
  const TLandMark& LandMarkDefaults() const { return lm_defaults_; }
  void SetLandMarkDefaults(const TLandMark& Value) { lm_defaults_ = Value; }
  int32_t HighLM() const { return high_lm_; }
  void SetHighLM(int32_t Value);
  void SetHighLightProperties(TColor ColorFg, TColor ColorBg, bool Transparent);
  // Seeds the thinning of dense landmark lists (reproducible pictures).
  void SeedLandMarkSampling(uint32_t Seed) { rng_.seed(Seed); }

  // The landmark document. Reading finds the first "gmlandmarks" list
  // (with identifier DataID unless it is empty, compared without regard to
  // case), replaces the list with its landmarks up to its closing tag, and
  // is false (list unchanged) when there is no such list. No events fire.
  // What the writer writes reads back identically (dates to the second).
  void WriteLandMarksToStream(QEL_platform::TStream& Stream, bool Header, const std::string& DataID) const;
  void SaveLandmarks(const std::string& FileName, const std::string& DataID) const;
  bool ReadLandMarksFromStream(QEL_platform::TStream& Stream, const std::string& DataID);
  bool LoadLandMarks(const std::string& FileName, const std::string& DataID);  // false: cannot open

  TDrawLandMarkEvent OnDrawLandmark;
  TLandMarkActionEvent OnLandMarkAction;
  TRenderEvent OnBeforeRenderData;
  TRenderEvent OnDataRendered;
  TMapImgRequestEvent OnMapImageRequest;
  TZoomPanEvent OnZoomPan;
  // Progress of reading and writing map images (JPEG in stages; bitmap and
  // PNG files report their start and end).
  QEL_platform::TProgressEvent OnDataLoading;
  // The rubber band (MouseAction maRubberBand): a left click starts it and
  // the next one ends it; a left click with Ctrl while it runs fixes the
  // segment drawn so far and continues from there. Meanwhile a white XOR
  // line follows the mouse on the control's surface.
  TOnRubberBandActionEvent OnBeginRubberBand;
  TOnRubberBandActionEvent OnContinueRubberBand;
  TOnRubberBandActionEvent OnEndRubberBand;
  bool RubberBandActive() const { return rb_on_; }
  // The wheel: OnMouseWheel first; when that leaves it unhandled,
  // OnMouseWheelUp (delta > 0, away from the user) or OnMouseWheelDown. The
  // view itself neither pans nor zooms by the wheel.
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TMouseWheelUpDownEvent OnMouseWheelDown;

  void MouseDown(QEL_platform::TMouseButton Button, QEL_platform::TShiftState Shift, int32_t X,
                 int32_t Y) override;
  void MouseMove(QEL_platform::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(QEL_platform::TMouseButton Button, QEL_platform::TShiftState Shift, int32_t X,
               int32_t Y) override;
  bool MouseWheel(QEL_platform::TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) override;

 protected:
  void Paint() override;

 private:
  void TakeImage(const TBitmap& Bitmap, const std::string& Name);
  // The size of the picture being drawn: the control's, or that of a copy.
  int32_t ViewWidth() const { return view_w_ > 0 ? view_w_ : Width(); }
  int32_t ViewHeight() const { return view_h_ > 0 ? view_h_ : Height(); }
  // Draws the picture of ViewWidth x ViewHeight at the current magnification
  // and pan offset onto C (the buffer, or a copy's bitmap).
  void DrawPicture(TCanvas& C, bool ForScreen);
  // The image rectangle Src at Scale onto Target at (X, Y).
  void FillAroundImage(TCanvas& C);
  void RenderPart(TCanvas& Target, int32_t X, int32_t Y, double Scale, TRect Src);
  void XorLine(TPoint A, TPoint B);
  void CheckImageSize(int32_t W, int32_t H) const;
  void Changed();  // repaints unless suppressed
  void DrawOverlay(TCanvas& C);
  void DrawLatLongGrid(TCanvas& C, int Steps, bool StraightMeridians);
  void DrawParabolicGrid(TCanvas& C);
  void DrawUTMGrid(TCanvas& C);
  void DrawCalibPointMarker(TCanvas& C, TPoint P);
  void DrawImagePolyline(TCanvas& C, const std::vector<TPoint>& ImagePoints);
  void XorRect(TPoint A, TPoint B);
  void AppendLandMark(TLandMark L);
  bool Allowed(TLandMarkAction Action, const TLandMark& L);
  int32_t RemoveMarked(const std::function<bool(const TLandMark&)>& Selected);
  void ResetLandMarkRoom();
  void DrawLandMarks(TCanvas& C);
  void DrawHighLight(TCanvas& C);
  void DrawOneLandMark(TCanvas& C, const TLandMark& L, TColor Fg, TColor Bg, bool Transp, bool WithCaption);
  bool DragContinues(bool Left, bool Inside, int32_t X, int32_t Y);

  TGeoCalibration* calib_;
  TBitmap image_, buffer_, cache_;
  int32_t img_w_ = 0, img_h_ = 0;
  std::string img_name_;
  double cache_mag_ = 0;
  bool cache_aa_ = false;
  double mag_ = 1.0;
  TPoint top_left_{0, 0};
  TPoint last_click_{0, 0};
  std::array<TZoomHistEntry, kZoomHistSize> zoom_hist_{};
  int32_t zoom_pos_ = 1;
  TMouseActMode mouse_action_ = QEL_qelbase::maPan;
  bool anti_alias_ = true;
  double cache_mag_limit_ = 2.0 / 3.0;
  TColor color_back_ = 0xC0C0C0, color_grat_ = 0xFF0000, color_points_ = 0x0000FF, color_frame_ = 0;
  bool confine_pan_ = true;
  std::string empty_msg_ = "GeoMap: empty";
  TFrameStyle frame_style_ = QEL_qelbase::fsSimple;
  double grat_dist_ = 0;
  int32_t utm_dist_ = 0;
  TShowGrat show_grat_ = sgNone;
  int32_t rand_sample_limit_ = 20000;
  bool suppress_paint_ = false;
  std::vector<TLandMark> landmarks_;
  std::array<bool, 256> class_vis_;
  TLandMark lm_defaults_;
  int32_t high_lm_ = 0;
  TColor high_fg_ = 0xFF0000, high_bg_ = 0x00FFFF;
  bool high_transp_ = false;
  std::mt19937 rng_{20000};
  // Mouse state.
  bool drag_ = false;
  TPoint drag_start_{0, 0}, drag_offset_{0, 0};
  uint8_t box_state_ = 0;  // 0 idle, 1 armed, 2 dragging, 3 done
  TPoint box_start_{0, 0}, box_cur_{0, 0}, box_end_{0, 0};
  bool zoom_wind_ = false;
  TPoint zoom_start_{0, 0}, zoom_cur_{0, 0};
  bool rb_on_ = false;
  TPoint rb_start_{0, 0}, rb_end_{0, 0};
  std::string cal_dat_name_;
  // Set while a copy is drawn: its size (0: the control's).
  int32_t view_w_ = 0, view_h_ = 0;
};

}  // namespace QEL_geomap
