// Calibration of scanned map images: the data that tie image pixels to
// geographic positions, six models fitted to them, the conversions pixel <->
// latitude/longitude under each model, and the tagged text document in
// which calibrations are stored.
//
// Pixels are image coordinates (X to the right, Y downwards, origin at the
// top-left pixel); positions are decimal degrees, north and east positive.
//
// Models and what limits them:
// - cmParabolicIp: graticule lines (parallels and meridians) traced on the
//   image, each fitted by a parabola; positions are interpolated linearly in
//   the line values between the two nearest lines. Exact for maps whose
//   graticule is parabolic and evenly spaced between neighbouring lines;
//   extrapolation beyond the outer lines is linear.
// - cmBiquadraticPn: second-order polynomials both ways, least squares over
//   the reference points (at least 6 for a determined fit; fewer give the
//   minimum-norm solution). Good to a fraction of a pixel on sheets of a few
//   degrees in any smooth projection.
// - cmConicConformal: parallels as concentric circles about an apex found by
//   a grid search of integer pixels, latitude linear in the radius and
//   longitude linear in the angle. The apex is an integer pixel, and latitude
//   is only approximately linear in the radius of a conformal cone, so this
//   is an approximation of a few pixels on large sheets.
// - cmMillerCylindrical: the Miller projection scaled and shifted per axis
//   (at least 3 reference points); exact for Miller maps.
// - cmEquiRect: affine polynomials both ways (exact for plate carree maps).
// - cmUTM: affine polynomials between pixels and UTM northing/easting of
//   the map's zone (exact for UTM maps of one zone).
//
// The least-squares fits solve by singular value decomposition with
// singular values below 1e-14 of the largest set to 0.
//
// Defined results where the formulas have no value (none is NaN):
// - Conversions that cannot give a finite position (no calibration, too few
//   lines, a zero scale, a pixel beyond the 32-bit range) report false / Ok
//   false, return 0 and leave pixel outputs unchanged.
// - The conic angle of a pixel on the row of the apex (Y = Cy) is +90 degrees
//   right of the apex, -90 degrees left of it and 0 at the apex itself.
// - Interpolating between two graticule lines of equal value or of equal
//   curve position at the pixel gives the value of the nearer line.
// - Graticule lines with fewer than 3 points take no part in the
//   interpolation (a parabola needs three).
// - The graticule intersection stops when a step moves less than 1e-6 pixel
//   (success) or after 100 steps or beyond 50000 pixels (failure).
// - The resolution of a map wider than 180 degrees of longitude is measured
//   along the middle row in pieces of at most 90 degrees, so that the
//   great-circle distance never takes the short way round; beyond 720
//   degrees (two turns of the globe) it is 0, unknown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/geo/geobasics/ellipsoids.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/geometry/geometry.h>
#include <qel/platform/streams/streams.h>

namespace QEL_geomap {

using QEL_geobasics::TGeoEllipsoid;
using QEL_geobasics::THemisphere;
using QEL_qelbase::EQELGeoMapError;

enum TCalibModel : uint8_t {
  cmParabolicIp, cmBiquadraticPn, cmConicConformal, cmMillerCylindrical, cmEquiRect, cmUTM, cmUndefined
};
enum TGratLineKind : uint8_t { gtlMeridian, gtlParallel };
enum TCorners : uint8_t { gcoTopLeft, gcoBottomLeft, gcoBottomRight, gcoTopRight };

// The model names of the calibration document, in TCalibModel order.
extern const char* const CalibModelName[7];

inline constexpr int kMaxGratLines = 25;
inline constexpr int kMaxGratPoints = 10;
inline constexpr int kMaxCalPoints = 200;

struct TGeoPos {
  double Lat = 0, Long = 0;
  bool operator==(const TGeoPos&) const = default;
};
using TCoords = std::array<TGeoPos, 4>;  // indexed by TCorners

struct TPixel {
  int32_t X = 0, Y = 0;
  bool operator==(const TPixel&) const = default;
};

struct TGratLine {
  TGratLineKind Kind = gtlMeridian;
  double Value = 0;  // latitude of a parallel, longitude of a meridian
  int32_t NumPoints = 0;
  std::array<TPixel, kMaxGratPoints> Points{};
  bool operator==(const TGratLine&) const = default;
};

// A reference point; under cmUTM Lat holds the northing and Long the easting.
struct TCalPoint {
  double Lat = 0, Long = 0;
  int32_t X = 0, Y = 0;
  bool operator==(const TCalPoint&) const = default;
};

struct TCalibData {
  std::string MapName;
  std::string Caption;
  TCoords Corners{};
  double Resolution = 0;  // metres per pixel across the middle row; 0 unknown
  int32_t NumGratLines = 0;
  std::array<TGratLine, kMaxGratLines> GratLines{};  // 1-based in the interface, 0-based here
  int32_t NumCalPoints = 0;
  std::array<TCalPoint, kMaxCalPoints> CalPoints{};
  int32_t UTMZone = -1;
  bool UTMSouth = false;
  TGeoEllipsoid Ellipsoid = QEL_geobasics::gelWGS84;
  bool operator==(const TCalibData&) const = default;
};

// Whether (Lat, Long) lies strictly inside the quadrilateral of the corners
// (points on an edge are outside).
bool PositionInMap(double Lat, double Long, const TCoords& Corners);

// Writes the calibration document (CR LF lines): with Header the XML
// declaration first. Map name and caption are written with &amp; &lt; &gt;
// &quot; and &apos; for the characters that would end them.
void WriteRawCalDataToStream(QEL_platform::TStream& Stream, bool Header, const std::string& DataID,
                             const TCalibData& CalibData, TCalibModel Model);

// Reads the first calibration document whose root "geomap" carries the
// identifier DataID (any when empty; compared without regard to case) into
// CalibData and Model. False when there is none (or the file cannot be
// opened); nothing changes then. Raises EQELGeoMapError with
// "ParseCalibData: ..." for a malformed document (a graticule line of
// another type, a point count that does not match its points, more lines or
// points than the capacities hold); CalibData and Model are then unchanged.
// Elements absent from the document leave their fields as they were, except
// that the graticule lines are always replaced. An unknown model name reads
// as cmUndefined, a missing one as cmBiquadraticPn, and an unknown
// ellipsoid identifier keeps the ellipsoid as it was; each is described in
// Notes when given.
bool ParseCalibData(const std::string& FileName, const std::string& DataID, TCalibData& CalibData,
                    TCalibModel& Model, std::vector<std::string>* Notes = nullptr);
bool ParseCalibData(QEL_platform::TStream& Stream, const std::string& DataID, TCalibData& CalibData,
                    TCalibModel& Model, std::vector<std::string>* Notes = nullptr);

// The calibration of one map image with its derived conversion coefficients:
// the non-visual part of the map view, shared by the map view and the atlas.
// Every change of data or model refits (RecalcCalibration) and fires
// OnChange. Error messages name the component ("Component \"name\": ..."),
// or its owner when it has no name of its own (the map view's calibration).
class TGeoCalibration : public QEL_platform::TComponent {
 public:
  explicit TGeoCalibration(QEL_platform::TComponent* AOwner = nullptr);

  std::function<void(QEL_platform::TObject* Sender)> OnChange;

  const TCalibData& Data() const { return data_; }
  TCalibModel CalibModel() const { return model_; }
  void SetCalibModel(TCalibModel Model);
  int32_t GetUTMZone() const { return data_.UTMZone; }
  void SetUTMZone(int32_t Zone);  // ignores values outside 1..60
  THemisphere GetUTMHemisphere() const;
  void SetUTMHemisphere(THemisphere Hemisphere);
  TGeoEllipsoid GetEllipsoid() const { return data_.Ellipsoid; }
  void SetEllipsoid(TGeoEllipsoid Ellipsoid);
  const std::string& GetMapCaption() const { return data_.Caption; }
  void SetMapCaption(const std::string& Caption);
  const std::string& GetMapName() const { return data_.MapName; }
  void SetMapName(const std::string& Name);
  // The size of the map image in pixels (the corners and the resolution
  // refer to it); negative values count as 0.
  int32_t ImageWidth() const { return width_; }
  int32_t ImageHeight() const { return height_; }
  void SetImageSize(int32_t Width, int32_t Height);
  // Replaces data and model at once (as loading does) and refits.
  void Assign(const TCalibData& Data, TCalibModel Model);
  // The component's own Assign stays visible beside this one.
  using QEL_platform::TComponent::Assign;

  // Editing; see the model list above for which form each model takes.
  bool AddCalibPoint(TGratLineKind Kind, double Value, int32_t X, int32_t Y);
  bool AddCalibPoint(double Lat, double Long, int32_t X, int32_t Y);
  bool AddCalibPoint(double Northing, double Easting, int32_t Zone, THemisphere Hemisphere, int32_t X,
                     int32_t Y);
  bool RemoveCalibPoint(TGratLineKind Kind, double Value, int32_t X, int32_t Y);
  bool RemoveCalibPoint(int32_t X, int32_t Y);
  void RestoreLastDeletedCalPoint();
  void ClearCalibData();

  void RecalcCalibration();
  bool RecalcGratMat();
  void CalcBiquadraticCalibration();
  void CalcConicCalibration();
  void CalcMillerCylCalibration();
  void CalcEquiRectCalibration();
  void CalcExtentsAndResolution();
  // Standard deviations of the pixel residuals X - px and Y - py at the
  // reference points (0 with fewer than 3 points and for the graticule).
  void CalibQuality(double& DevX, double& DevY) const;

  double CalcLatitude(int32_t X, int32_t Y, bool& Ok) const;
  double CalcLongitude(int32_t X, int32_t Y, bool& Ok) const;
  double CalcLatitude(QEL_platform::TPoint P, bool& Ok) const { return CalcLatitude(P.X, P.Y, Ok); }
  double CalcLongitude(QEL_platform::TPoint P, bool& Ok) const { return CalcLongitude(P.X, P.Y, Ok); }
  // Both at once, in doubles (sub-pixel positions); false as Ok above.
  bool PixelToGeo(double X, double Y, double& Lat, double& Long) const;
  // Rounded to the nearest pixel (ties to even); false leaves X, Y as they were.
  bool CalcPixelCoords(double Lat, double Long, int32_t& X, int32_t& Y) const;
  // Unrounded; false leaves X, Y as they were.
  bool GeoToPixel(double Lat, double Long, double& X, double& Y) const;
  bool CalcPixelCoordsUTM(double Northing, double Easting, int32_t& X, int32_t& Y) const;
  // Under cmUTM, a pixel to northing and easting in the map's own zone (a
  // sheet that reaches into a neighbouring zone keeps one frame); false under
  // any other model or for a non-finite result.
  bool PixelToUTM(double X, double Y, double& Northing, double& Easting) const;
  int32_t CalcUTMyFromNorthingX(int32_t X, double Northing) const;
  int32_t CalcUTMxFromEastingY(int32_t Y, double Easting) const;
  bool IsPositionWithinMap(double Lat, double Long) const;

  // The graticule matrix: one row per graticule line with at least 3 points
  // (kind 0/1, value, k0, k1, k2), or one row of zeros.
  const std::vector<std::array<double, 5>>& GratMat() const { return gratMat_; }

  // Saving and loading. The stream and the file form write the same
  // document (declaration, zone, hemisphere and ellipsoid included).
  void SaveCalDataAsXML(const std::string& FileName, const std::string& DataID);
  void SaveCalDataAsXML(QEL_platform::TStream& Stream, const std::string& DataID);
  void WriteCalDataToStream(QEL_platform::TStream& Stream, bool Header, const std::string& DataID);
  // Reads the calibration DataID (the first one when empty) and fits its
  // model. True when it was read, whether or not it holds a graticule
  // (GratMat tells whether the graticule could be fitted); false when the
  // file cannot be opened or holds no such calibration (nothing changes). A
  // malformed document raises
  // EQELGeoMapError and leaves the calibration as it was. Notes of the last
  // load (unknown model or ellipsoid) are kept in LoadNotes.
  bool LoadCalDataFromXML(const std::string& FileName, const std::string& DataID);
  bool LoadCalDataFromXML(QEL_platform::TStream& Stream, const std::string& DataID);
  const std::vector<std::string>& LoadNotes() const { return notes_; }

  // Derived coefficients, for display and tests.
  struct TCoefficients {
    std::array<double, 3> AffLat{}, AffLong{}, AffX{}, AffY{};
    std::array<double, 6> BqLat{}, BqLong{}, BqX{}, BqY{};
    double Cx = 0, Cy = 0, ConR = 0, ConRd = 0, ConA = 0, ConAd = 0;
    double MilX = 0, MilXd = 0, MilY = 0, MilYd = 0;
  };
  const TCoefficients& Coefficients() const { return co_; }

 private:
  // "Component \"name\": " with the name of the component or its owner.
  std::string MessagePrefix() const;
  [[noreturn]] void Fail(const std::string& Text) const;
  void Changed();
  bool AppendCalPoint(const TCalPoint& Point);
  bool UTMPointToGeo(double Northing, double Easting, double& Lat, double& Long) const;
  bool GratToGeo(double X, double Y, double& Lat, double& Long) const;
  bool GratToPixel(double Lat, double Long, double& X, double& Y) const;

  TCalibData data_;
  TCalibModel model_ = cmUndefined;
  int32_t width_ = 0, height_ = 0;
  TCoefficients co_;
  std::vector<std::array<double, 5>> gratMat_{{0, 0, 0, 0, 0}};
  bool gratOk_ = false;
  // One slot each for the last deleted reference and graticule point.
  bool lastCalValid_ = false;
  TCalPoint lastCal_;
  bool lastGratValid_ = false;
  TGratLineKind lastGratKind_ = gtlMeridian;
  double lastGratValue_ = 0;
  TPixel lastGrat_;
  std::vector<std::string> notes_;
};

}  // namespace QEL_geomap
