#include <qel/geo/geomap/calib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <qel/geo/geobasics/tmerc.h>
#include <qel/geo/geobasics/utm.h>
#include <qel/math/fit/curvefit.h>
#include <qel/math/plane/greatcircle.h>
#include <qel/math/matrix/svd.h>

namespace QEL_geomap {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kEarthRadius = 6378000;  // m, of the resolution

double Affine(const std::array<double, 3>& c, double u, double v) { return c[0] + c[1] * u + c[2] * v; }
double Biquad(const std::array<double, 6>& c, double u, double v) {
  return c[0] + c[1] * u + c[2] * v + c[3] * u * u + c[4] * u * v + c[5] * v * v;
}
double MillerY(double Lat) { return std::log(std::tan(0.4 * Lat * kDeg + kPi / 4)); }

// The angle of a pixel about the apex, measured from the apex's column;
// on the apex's row it is +-90 degrees (0 at the apex itself).
double ConicAngle(double dx, double dy) {
  if (dy != 0) return std::atan(dx / dy);
  return dx > 0 ? kPi / 2 : dx < 0 ? -kPi / 2 : 0;
}

// Rounds to the nearest integer, ties to even; false beyond 32 bits or for NaN.
bool RoundPixel(double v, int32_t& r) {
  if (!(std::fabs(v) < 2147483647.0)) return false;
  r = static_cast<int32_t>(std::nearbyint(v));
  return true;
}

// The point models solve one design for two right-hand sides at once:
// design rows [1, X, Y] (or the six products of the biquadratic model)
// against latitude and longitude, or the geographic rows against X and Y.
// That is a regression on several variables, which TCurveFit (one x, one
// y) cannot hold, so the singular value decomposition serves directly: one
// decomposition, two back-substitutions. Singular values below 1e-14 of
// the largest are set to 0, so too few or collinear points give the
// minimum-norm solution rather than a blow-up. Design is row-major with
// NumCols columns; false (Solutions untouched) without rows, for a
// non-finite element or when the decomposition fails.
bool SolveLeastSquares(const std::vector<double>& Design, int NumCols,
                       const std::vector<const std::vector<double>*>& Rhs,
                       const std::vector<std::span<double>>& Solutions) {
  if (NumCols < 1 || Design.empty() || Design.size() % NumCols != 0) return false;
  const int rows = static_cast<int>(Design.size() / NumCols);
  for (double v : Design)
    if (!std::isfinite(v)) return false;
  for (const auto* b : Rhs)
    for (double v : *b)
      if (!std::isfinite(v)) return false;
  QEL_matrix::TMatrix a(NumCols, rows, std::span<const double>(Design));
  QEL_matrix::TMatrix v(NumCols, NumCols);
  QEL_vector::TVector w(NumCols);
  if (!QEL_matrix::SingularValueDecomposition(&a, &v, &w)) return false;
  double wmax = 0;
  for (int k = 1; k <= NumCols; ++k) wmax = std::max(wmax, w(k));
  for (int k = 1; k <= NumCols; ++k)
    if (w(k) < 1e-14 * wmax) w(k) = 0;
  for (size_t r = 0; r < Rhs.size(); ++r) {
    QEL_vector::TVector b{std::span<const double>(*Rhs[r])};
    QEL_vector::TVector x(NumCols);
    if (!QEL_matrix::SVDBackSubstitution(&a, &v, &w, nullptr, &x, &b)) return false;
    for (int k = 0; k < NumCols; ++k) Solutions[r][k] = x(k + 1);
  }
  return true;
}

// y = Slope x + Intercept by least squares (TCurveFit's line, centred sums);
// false for fewer than 2 points or all x equal (outputs untouched). Fit is
// reused between calls: the conic search fits a thousand lines.
bool FitLine(QEL_math2::TCurveFit& Fit, std::span<const double> x, std::span<const double> y, double& Intercept,
             double& Slope) {
  (void)Fit.Init();
  for (size_t i = 0; i < x.size(); ++i) Fit.EnterStatValue(x[i], y[i]);
  if (Fit.NumData() < 2 || Fit.MinX() == Fit.MaxX()) return false;
  double quality;
  Fit.CalcLinFit(Slope, Intercept, quality);
  return std::isfinite(Slope) && std::isfinite(Intercept);
}

// A parabola y = k0 + k1 t + k2 t^2 through the points of a graticule line
// (at least 3), by TCurveFit's parabola; k0..k2 go to row[2..4].
bool FitParabola(const TGratLine& line, std::array<double, 5>& row) {
  QEL_math2::TCurveFit fit;
  for (int i = 0; i < line.NumPoints; ++i) {
    const TPixel& p = line.Points[i];
    if (line.Kind == gtlParallel)
      fit.EnterStatValue(p.X, p.Y);
    else
      fit.EnterStatValue(p.Y, p.X);
  }
  if (fit.NumData() < 3) return false;
  double quality;
  fit.CalcParabolFit(row[2], row[3], row[4], quality);
  return std::isfinite(row[2]) && std::isfinite(row[3]) && std::isfinite(row[4]);
}

double Curve(const std::array<double, 5>& r, double t) { return r[2] + r[3] * t + r[4] * t * t; }

}  // namespace

TGeoCalibration::TGeoCalibration(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {}

std::string TGeoCalibration::MessagePrefix() const {
  // A calibration inside a map view has no name of its own; the message
  // names the view that owns it, which is what the user knows.
  std::string who = Name();
  if (who.empty() && Owner() != nullptr) who = Owner()->Name();
  return "Component \"" + who + "\": ";
}

void TGeoCalibration::Fail(const std::string& Text) const { throw EQELGeoMapError(MessagePrefix() + Text); }

void TGeoCalibration::Changed() {
  if (OnChange) OnChange(this);
}

void TGeoCalibration::SetCalibModel(TCalibModel Model) {
  model_ = Model <= cmUndefined ? Model : cmUndefined;
  RecalcCalibration();
}

void TGeoCalibration::SetUTMZone(int32_t Zone) {
  if (Zone < 1 || Zone > 60) return;
  data_.UTMZone = Zone;
  RecalcCalibration();
}

THemisphere TGeoCalibration::GetUTMHemisphere() const {
  return data_.UTMSouth ? QEL_geobasics::hemiSouth : QEL_geobasics::hemiNorth;
}

void TGeoCalibration::SetUTMHemisphere(THemisphere Hemisphere) {
  data_.UTMSouth = Hemisphere == QEL_geobasics::hemiSouth;
  RecalcCalibration();
}

void TGeoCalibration::SetEllipsoid(TGeoEllipsoid Ellipsoid) {
  if (Ellipsoid >= QEL_geobasics::kGeoEllipsoidCount) return;
  data_.Ellipsoid = Ellipsoid;
  RecalcCalibration();
}

void TGeoCalibration::SetMapCaption(const std::string& Caption) {
  data_.Caption = Caption;
  Changed();
}

void TGeoCalibration::SetMapName(const std::string& Name) {
  data_.MapName = Name;
  Changed();
}

void TGeoCalibration::SetImageSize(int32_t Width, int32_t Height) {
  width_ = std::max(Width, 0);
  height_ = std::max(Height, 0);
  RecalcCalibration();
}

void TGeoCalibration::Assign(const TCalibData& Data, TCalibModel Model) {
  data_ = Data;
  model_ = Model <= cmUndefined ? Model : cmUndefined;
  RecalcCalibration();
}

// ---- editing ---------------------------------------------------------------

bool TGeoCalibration::AddCalibPoint(TGratLineKind Kind, double Value, int32_t X, int32_t Y) {
  if (model_ != cmParabolicIp) Fail("current calibration model does not support this version of AddCalibPoint");
  TGratLine* line = nullptr;
  for (int i = 0; i < data_.NumGratLines && !line; ++i)
    if (data_.GratLines[i].Kind == Kind && data_.GratLines[i].Value == Value) line = &data_.GratLines[i];
  if (!line && data_.NumGratLines < kMaxGratLines) {
    line = &data_.GratLines[data_.NumGratLines++];
    *line = TGratLine{};
    line->Kind = Kind;
    line->Value = Value;
  }
  bool stored = false;
  if (line && line->NumPoints < kMaxGratPoints) {
    line->Points[line->NumPoints++] = {X, Y};
    stored = true;
  }
  RecalcCalibration();
  return stored;
}

bool TGeoCalibration::AddCalibPoint(double Lat, double Long, int32_t X, int32_t Y) {
  if (model_ == cmParabolicIp || model_ == cmUTM || model_ == cmUndefined)
    Fail("current calibration model does not support this version of AddCalibPoint");
  return AppendCalPoint({Lat, Long, X, Y});
}

bool TGeoCalibration::AppendCalPoint(const TCalPoint& Point) {
  if (data_.NumCalPoints >= kMaxCalPoints) {
    Changed();
    return false;
  }
  data_.CalPoints[data_.NumCalPoints++] = Point;
  RecalcCalibration();
  return true;
}

bool TGeoCalibration::AddCalibPoint(double Northing, double Easting, int32_t Zone, THemisphere Hemisphere,
                                    int32_t X, int32_t Y) {
  if (model_ != cmUTM) Fail("current calibration model does not support this version of AddCalibPoint");
  if (Zone != data_.UTMZone || (Hemisphere == QEL_geobasics::hemiSouth) != data_.UTMSouth)
    Fail("UTM zone parameter changed");
  return AppendCalPoint({Northing, Easting, X, Y});
}

bool TGeoCalibration::RemoveCalibPoint(TGratLineKind Kind, double Value, int32_t X, int32_t Y) {
  if (model_ != cmParabolicIp)
    Fail("current calibration model does not support this version of RemoveCalibPoint");
  bool removed = false;
  for (int i = 0; i < data_.NumGratLines; ++i) {
    TGratLine& line = data_.GratLines[i];
    if (line.Kind != Kind || line.Value != Value) continue;
    for (int k = 0; k < line.NumPoints; ++k)
      if (line.Points[k] == TPixel{X, Y}) {
        line.Points[k] = line.Points[--line.NumPoints];
        if (line.NumPoints == 0) data_.GratLines[i] = data_.GratLines[--data_.NumGratLines];
        removed = true;
        break;
      }
    break;  // only the first line of this kind and value
  }
  RecalcCalibration();
  return removed;
}

bool TGeoCalibration::RemoveCalibPoint(int32_t X, int32_t Y) {
  auto dist2 = [X, Y](int32_t px, int32_t py) {
    const double dx = double(px) - X, dy = double(py) - Y;
    return dx * dx + dy * dy;
  };
  bool removed = false;
  if (model_ == cmParabolicIp) {
    int bestLine = -1, bestPoint = -1;
    double best = 0;
    for (int i = 0; i < data_.NumGratLines; ++i)
      for (int k = 0; k < data_.GratLines[i].NumPoints; ++k) {
        const double d = dist2(data_.GratLines[i].Points[k].X, data_.GratLines[i].Points[k].Y);
        if (bestLine < 0 || d < best) best = d, bestLine = i, bestPoint = k;
      }
    if (bestLine >= 0) {
      TGratLine& line = data_.GratLines[bestLine];
      lastGratValid_ = true;
      lastGratKind_ = line.Kind;
      lastGratValue_ = line.Value;
      lastGrat_ = line.Points[bestPoint];
      line.Points[bestPoint] = line.Points[--line.NumPoints];
      if (line.NumPoints == 0) data_.GratLines[bestLine] = data_.GratLines[--data_.NumGratLines];
      removed = true;
    }
  } else if (model_ != cmUndefined && data_.NumCalPoints > 0) {
    int bestIx = 0;
    for (int i = 1; i < data_.NumCalPoints; ++i)
      if (dist2(data_.CalPoints[i].X, data_.CalPoints[i].Y) <
          dist2(data_.CalPoints[bestIx].X, data_.CalPoints[bestIx].Y))
        bestIx = i;
    lastCalValid_ = true;
    lastCal_ = data_.CalPoints[bestIx];
    data_.CalPoints[bestIx] = data_.CalPoints[--data_.NumCalPoints];
    removed = true;
  }
  RecalcCalibration();
  return removed;
}

void TGeoCalibration::RestoreLastDeletedCalPoint() {
  if (model_ == cmParabolicIp) {
    if (!lastGratValid_) return;
    lastGratValid_ = false;
    AddCalibPoint(lastGratKind_, lastGratValue_, lastGrat_.X, lastGrat_.Y);
  } else if (model_ != cmUndefined && lastCalValid_) {
    lastCalValid_ = false;
    AddCalibPoint(lastCal_.Lat, lastCal_.Long, lastCal_.X, lastCal_.Y);
  }
}

void TGeoCalibration::ClearCalibData() {
  TCalibData fresh;
  fresh.MapName = data_.MapName;
  fresh.Caption = data_.Caption;
  data_ = fresh;
  co_ = {};
  gratMat_.assign(1, {0, 0, 0, 0, 0});
  gratOk_ = false;
  Changed();
}

// ---- fitting ---------------------------------------------------------------

void TGeoCalibration::RecalcCalibration() {
  RecalcGratMat();
  switch (model_) {
    case cmBiquadraticPn: CalcBiquadraticCalibration(); break;
    case cmConicConformal: CalcConicCalibration(); break;
    case cmMillerCylindrical: CalcMillerCylCalibration(); break;
    case cmEquiRect:
    case cmUTM: CalcEquiRectCalibration(); break;
    default: break;
  }
  CalcExtentsAndResolution();
  Changed();
}

bool TGeoCalibration::RecalcGratMat() {
  std::vector<std::array<double, 5>> mat;
  int parallels = 0, meridians = 0;
  for (int i = 0; i < data_.NumGratLines; ++i) {
    const TGratLine& line = data_.GratLines[i];
    // A line of fewer than 3 points has no parabola; leaving it out keeps
    // a zero curve from posing as a line through the top-left corner.
    if (line.NumPoints < 3) continue;
    std::array<double, 5> row{line.Kind == gtlParallel ? 1.0 : 0.0, line.Value, 0, 0, 0};
    if (!FitParabola(line, row)) continue;
    mat.push_back(row);
    (line.Kind == gtlParallel ? parallels : meridians)++;
  }
  gratOk_ = parallels >= 2 && meridians >= 2;
  if (gratOk_)
    gratMat_ = std::move(mat);
  else
    gratMat_.assign(1, {0, 0, 0, 0, 0});
  return gratOk_;
}

void TGeoCalibration::CalcEquiRectCalibration() {
  co_.AffLat = co_.AffLong = co_.AffX = co_.AffY = {};
  const int n = data_.NumCalPoints;
  if (n == 0) return;
  std::vector<double> pix, geo, lat(n), lon(n), x(n), y(n);
  for (int i = 0; i < n; ++i) {
    const TCalPoint& p = data_.CalPoints[i];
    pix.insert(pix.end(), {1.0, double(p.X), double(p.Y)});
    geo.insert(geo.end(), {1.0, p.Lat, p.Long});
    lat[i] = p.Lat, lon[i] = p.Long, x[i] = p.X, y[i] = p.Y;
  }
  SolveLeastSquares(pix, 3, {&lat, &lon}, {co_.AffLat, co_.AffLong});
  SolveLeastSquares(geo, 3, {&x, &y}, {co_.AffX, co_.AffY});
}

void TGeoCalibration::CalcBiquadraticCalibration() {
  co_.BqLat = co_.BqLong = co_.BqX = co_.BqY = {};
  const int n = data_.NumCalPoints;
  if (n == 0) return;
  std::vector<double> pix, geo, lat(n), lon(n), x(n), y(n);
  for (int i = 0; i < n; ++i) {
    const TCalPoint& p = data_.CalPoints[i];
    const double X = p.X, Y = p.Y;
    pix.insert(pix.end(), {1.0, X, Y, X * X, X * Y, Y * Y});
    geo.insert(geo.end(), {1.0, p.Lat, p.Long, p.Lat * p.Lat, p.Lat * p.Long, p.Long * p.Long});
    lat[i] = p.Lat, lon[i] = p.Long, x[i] = X, y[i] = Y;
  }
  SolveLeastSquares(pix, 6, {&lat, &lon}, {co_.BqLat, co_.BqLong});
  SolveLeastSquares(geo, 6, {&x, &y}, {co_.BqX, co_.BqY});
}

void TGeoCalibration::CalcMillerCylCalibration() {
  const int n = data_.NumCalPoints;
  if (n < 3) return;
  std::vector<double> lam(n), m(n), x(n), y(n);
  for (int i = 0; i < n; ++i) {
    const TCalPoint& p = data_.CalPoints[i];
    lam[i] = p.Long * kDeg, m[i] = MillerY(p.Lat), x[i] = p.X, y[i] = p.Y;
  }
  double a = 0, b = 0, c = 0, d = 0;
  QEL_math2::TCurveFit fit;
  const bool okX = FitLine(fit, lam, x, b, a), okY = FitLine(fit, m, y, d, c);
  co_.MilX = okX ? a : 0, co_.MilXd = okX ? b : 0;
  co_.MilY = okY ? c : 0, co_.MilYd = okY ? d : 0;
}

void TGeoCalibration::CalcConicCalibration() {
  const int n = data_.NumCalPoints;
  if (n < 3) return;
  // The apex is searched on a grid of integer pixels that shrinks from a
  // million pixels to one, starting at the centre of the reference points.
  double minX = width_, minY = height_, maxX = 0, maxY = 0;
  for (int i = 0; i < n; ++i) {
    minX = std::min<double>(minX, data_.CalPoints[i].X), maxX = std::max<double>(maxX, data_.CalPoints[i].X);
    minY = std::min<double>(minY, data_.CalPoints[i].Y), maxY = std::max<double>(maxY, data_.CalPoints[i].Y);
  }
  double cx = std::floor((maxX + minX) / 2), cy = std::floor((maxY + minY) / 2);
  std::vector<double> r(n), lat(n), th, lon;
  double best = 1e10;
  QEL_math2::TCurveFit fit;
  TCoefficients found = co_;
  bool any = false;
  for (int64_t s = 1000000; s > 0; s /= 2) {
    double bx = cx, by = cy;
    for (int q = -2; q <= 2; ++q)
      for (int i = -2; i <= 2; ++i) {
        const double tx = cx + double(q) * s, ty = cy + double(i) * s;
        th.clear(), lon.clear();
        for (int k = 0; k < n; ++k) {
          const TCalPoint& p = data_.CalPoints[k];
          r[k] = std::hypot(p.X - tx, p.Y - ty);
          lat[k] = p.Lat;
          if (p.Y != ty) th.push_back(std::atan((p.X - tx) / (p.Y - ty))), lon.push_back(p.Long);
        }
        double cr, crd, ca, cad;
        if (!FitLine(fit, r, lat, crd, cr) || !FitLine(fit, th, lon, cad, ca)) continue;
        double e1 = 0, e2 = 0;
        for (int k = 0; k < n; ++k) e1 += std::pow(lat[k] - cr * r[k] - crd, 2);
        for (size_t k = 0; k < th.size(); ++k) e2 += std::pow(lon[k] - ca * th[k] - cad, 2);
        const double e = e1 / n + e2 / n;  // squares of the two RMS errors
        if (e < best) {
          best = e, bx = tx, by = ty, any = true;
          found.Cx = tx, found.Cy = ty, found.ConR = cr, found.ConRd = crd, found.ConA = ca, found.ConAd = cad;
        }
      }
    cx = std::nearbyint(bx), cy = std::nearbyint(by);
  }
  if (!any) return;
  co_.Cx = found.Cx, co_.Cy = found.Cy, co_.ConR = found.ConR, co_.ConRd = found.ConRd;
  co_.ConA = found.ConA, co_.ConAd = found.ConAd;
}

// ---- conversions -------------------------------------------------------------

bool TGeoCalibration::UTMPointToGeo(double Northing, double Easting, double& Lat, double& Long) const {
  if (data_.UTMZone < 1 || data_.UTMZone > 60) return false;
  QEL_geobasics::UTMToLatLong(Easting, Northing, data_.UTMZone, data_.UTMSouth, data_.Ellipsoid, Lat, Long);
  return true;
}

bool TGeoCalibration::GratToGeo(double X, double Y, double& Lat, double& Long) const {
  if (!gratOk_) return false;
  // Interpolates between the two lines of a kind nearest to the pixel.
  auto interpolate = [&](double kind, double along, double across) {
    double r1 = 1e20, r2 = 1e20, v1 = 0, v2 = 0, c1 = 0, c2 = 0;
    for (const auto& row : gratMat_) {
      if (row[0] != kind) continue;
      const double c = Curve(row, along), res = std::fabs(across - c);
      if (res < r1) {
        r2 = r1, v2 = v1, c2 = c1;
        r1 = res, v1 = row[1], c1 = c;
      } else if (res < r2) {
        r2 = res, v2 = row[1], c2 = c;
      }
    }
    // No line within 1e20 pixels: a pixel that far off has no position.
    if (r1 >= 1e20) return std::numeric_limits<double>::quiet_NaN();
    if (c1 == c2 || v1 == v2) return v1;
    return v2 + (v1 - v2) * (across - c2) / (c1 - c2);
  };
  Lat = interpolate(1, X, Y);
  Long = interpolate(0, Y, X);
  return std::isfinite(Lat) && std::isfinite(Long);
}

bool TGeoCalibration::GratToPixel(double Lat, double Long, double& X, double& Y) const {
  if (!gratOk_) return false;
  // The curve of the wanted value, interpolated between the two lines of
  // nearest value; none when every line is 1e20 or more away (a value
  // that far off, or not finite, has no place on the sheet).
  auto curveFor = [&](double kind, double value, std::array<double, 5>& c) {
    const std::array<double, 5>* best = nullptr;
    const std::array<double, 5>* second = nullptr;
    double d1 = 1e20, d2 = 1e20;
    for (const auto& row : gratMat_) {
      if (row[0] != kind) continue;
      const double d = std::fabs(value - row[1]);
      if (d < d1) {
        second = best, d2 = d1;
        best = &row, d1 = d;
      } else if (d < d2) {
        second = &row, d2 = d;
      }
    }
    if (best == nullptr) return false;
    c = *best;
    if (second && (*second)[1] != (*best)[1]) {
      const double f = (value - (*second)[1]) / ((*best)[1] - (*second)[1]);
      for (int k = 2; k < 5; ++k) c[k] = (*second)[k] + f * ((*best)[k] - (*second)[k]);
    }
    return true;
  };
  std::array<double, 5> m, p;
  if (!curveFor(0, Long, m) || !curveFor(1, Lat, p)) return false;
  // Alternating substitution converges where the curves cross at a good
  // angle, which is what a graticule gives.
  double x = width_ > 0 ? width_ / 2.0 : 500, y = 0;
  for (int it = 0; it < 100; ++it) {
    const double ny = Curve(p, x), nx = Curve(m, ny);
    if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 50000 || std::fabs(ny) > 50000) return false;
    const bool done = std::fabs(nx - x) < 1e-6 && std::fabs(ny - y) < 1e-6;
    x = nx, y = ny;
    if (done) {
      X = x, Y = y;
      return true;
    }
  }
  return false;
}

bool TGeoCalibration::PixelToGeo(double X, double Y, double& Lat, double& Long) const {
  double la = 0, lo = 0;
  switch (model_) {
    case cmParabolicIp:
      if (!GratToGeo(X, Y, la, lo)) return false;
      break;
    case cmBiquadraticPn: la = Biquad(co_.BqLat, X, Y), lo = Biquad(co_.BqLong, X, Y); break;
    case cmConicConformal:
      la = co_.ConR * std::hypot(X - co_.Cx, Y - co_.Cy) + co_.ConRd;
      lo = co_.ConA * ConicAngle(X - co_.Cx, Y - co_.Cy) + co_.ConAd;
      break;
    case cmMillerCylindrical:
      if (co_.MilY == 0 || co_.MilX == 0) return false;
      la = (std::atan(std::exp((Y - co_.MilYd) / co_.MilY)) - kPi / 4) / 0.4 / kDeg;
      lo = (X - co_.MilXd) / co_.MilX / kDeg;
      break;
    case cmEquiRect: la = Affine(co_.AffLat, X, Y), lo = Affine(co_.AffLong, X, Y); break;
    case cmUTM:
      if (!UTMPointToGeo(Affine(co_.AffLat, X, Y), Affine(co_.AffLong, X, Y), la, lo)) return false;
      break;
    default: return false;
  }
  if (!std::isfinite(la) || !std::isfinite(lo)) return false;
  Lat = la, Long = lo;
  return true;
}

double TGeoCalibration::CalcLatitude(int32_t X, int32_t Y, bool& Ok) const {
  double la = 0, lo = 0;
  Ok = PixelToGeo(X, Y, la, lo);
  return Ok ? la : 0;
}

double TGeoCalibration::CalcLongitude(int32_t X, int32_t Y, bool& Ok) const {
  double la = 0, lo = 0;
  Ok = PixelToGeo(X, Y, la, lo);
  return Ok ? lo : 0;
}

bool TGeoCalibration::GeoToPixel(double Lat, double Long, double& X, double& Y) const {
  double x = 0, y = 0;
  switch (model_) {
    case cmParabolicIp:
      if (!GratToPixel(Lat, Long, x, y)) return false;
      break;
    case cmBiquadraticPn: x = Biquad(co_.BqX, Lat, Long), y = Biquad(co_.BqY, Lat, Long); break;
    case cmConicConformal: {
      if (co_.ConR == 0 || co_.ConA == 0) return false;
      const double r = (Lat - co_.ConRd) / co_.ConR, a = (Long - co_.ConAd) / co_.ConA;
      // Pixels lie on the side of the apex where the angle's cosine is
      // positive for |a| < 90 degrees; the sign of r tells which side.
      y = co_.Cy + (Lat >= 0 ? 1 : -1) * r * std::cos(a);
      x = co_.Cx + (Lat >= 0 ? 1 : -1) * r * std::sin(a);
      break;
    }
    case cmMillerCylindrical:
      if (!(std::fabs(Lat) <= 90)) return false;
      x = co_.MilX * Long * kDeg + co_.MilXd;
      y = co_.MilY * MillerY(Lat) + co_.MilYd;
      break;
    case cmEquiRect: x = Affine(co_.AffX, Lat, Long), y = Affine(co_.AffY, Lat, Long); break;
    case cmUTM: {
      double e, n;
      if (data_.UTMZone >= 1 && data_.UTMZone <= 60) {
        // In the map's zone, not the point's: a point beyond the zone
        // boundary must land beside the map, not in another zone's frame.
        const double lam0 = QEL_geobasics::UTMCentralMeridian(data_.UTMZone);
        double lam = Long * kDeg - lam0;
        lam = std::remainder(lam, 2 * kPi);
        QEL_geobasics::LatLongToTM(Lat * kDeg, lam0 + lam, lam0, data_.Ellipsoid, e, n);
        e = 0.9996 * e + 500000;
        n = 0.9996 * n + (data_.UTMSouth ? 10000000 : 0);
      } else {
        int32_t zone;
        QEL_geobasics::LatLongToUTM(Lat, Long, data_.Ellipsoid, zone, e, n);
        if (zone == 0) return false;
      }
      x = Affine(co_.AffX, n, e), y = Affine(co_.AffY, n, e);
      break;
    }
    default: return false;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  X = x, Y = y;
  return true;
}

bool TGeoCalibration::CalcPixelCoords(double Lat, double Long, int32_t& X, int32_t& Y) const {
  double x, y;
  int32_t rx, ry;
  if (!GeoToPixel(Lat, Long, x, y) || !RoundPixel(x, rx) || !RoundPixel(y, ry)) return false;
  X = rx, Y = ry;
  return true;
}

bool TGeoCalibration::CalcPixelCoordsUTM(double Northing, double Easting, int32_t& X, int32_t& Y) const {
  int32_t rx = 0, ry = 0;
  const bool ok = model_ == cmUTM && RoundPixel(Affine(co_.AffX, Northing, Easting), rx) &&
                  RoundPixel(Affine(co_.AffY, Northing, Easting), ry);
  X = ok ? rx : 0, Y = ok ? ry : 0;
  return ok;
}

bool TGeoCalibration::PixelToUTM(double X, double Y, double& Northing, double& Easting) const {
  if (model_ != cmUTM) return false;
  const double n = Affine(co_.AffLat, X, Y), e = Affine(co_.AffLong, X, Y);
  if (!std::isfinite(n) || !std::isfinite(e)) return false;
  Northing = n, Easting = e;
  return true;
}

int32_t TGeoCalibration::CalcUTMyFromNorthingX(int32_t X, double Northing) const {
  if (co_.AffX[2] == 0) return 0;  // no easting term: the lines of northing do not cross columns
  const double e = (X - co_.AffX[0] - co_.AffX[1] * Northing) / co_.AffX[2];
  int32_t r = 0;
  return RoundPixel(co_.AffY[0] + co_.AffY[1] * Northing + co_.AffY[2] * e, r) ? r : 0;
}

int32_t TGeoCalibration::CalcUTMxFromEastingY(int32_t Y, double Easting) const {
  if (co_.AffY[1] == 0) return 0;
  const double n = (Y - co_.AffY[0] - co_.AffY[2] * Easting) / co_.AffY[1];
  int32_t r = 0;
  return RoundPixel(co_.AffX[0] + co_.AffX[1] * n + co_.AffX[2] * Easting, r) ? r : 0;
}

bool TGeoCalibration::IsPositionWithinMap(double Lat, double Long) const {
  return PositionInMap(Lat, Long, data_.Corners);
}

void TGeoCalibration::CalcExtentsAndResolution() {
  const double w = width_, h = height_;
  const std::array<std::array<double, 2>, 4> px{{{0, 0}, {0, h}, {w, h}, {w, 0}}};
  for (int c = 0; c < 4; ++c) {
    TGeoPos p;
    if (!PixelToGeo(px[c][0], px[c][1], p.Lat, p.Long)) p = {};
    data_.Corners[c] = p;
  }
  data_.Resolution = 0;
  if (width_ < 1) return;
  const double row = std::floor(h / 2);
  TGeoPos p1, p2;
  if (!PixelToGeo(0, row, p1.Lat, p1.Long) || !PixelToGeo(w, row, p2.Lat, p2.Long)) return;
  // The great circle takes the short way round; a row spanning more than
  // half the globe is measured in pieces of at most 90 degrees.
  // A row across more than two turns of the globe is no map: unknown.
  const double span = std::fabs(p2.Long - p1.Long);
  if (span > 720) return;
  const int pieces = span <= 180 ? 1 : static_cast<int>(std::ceil(span / 90));
  double d = 0;
  TGeoPos a = p1;
  for (int k = 1; k <= pieces; ++k) {
    TGeoPos b = p2;
    if (k < pieces && !PixelToGeo(w * k / pieces, row, b.Lat, b.Long)) return;
    d += QEL_math2::SphereGreatCircleDist(kEarthRadius, a.Lat, a.Long, b.Lat, b.Long);
    a = b;
  }
  data_.Resolution = d / w;
}

void TGeoCalibration::CalibQuality(double& DevX, double& DevY) const {
  DevX = DevY = 0;
  if (model_ == cmParabolicIp || model_ == cmUndefined) return;
  std::vector<double> dx, dy;
  for (int i = 0; i < data_.NumCalPoints; ++i) {
    const TCalPoint& p = data_.CalPoints[i];
    int32_t x = 0, y = 0;
    // UTM points hold northing and easting, not a position.
    const bool ok = model_ == cmUTM ? CalcPixelCoordsUTM(p.Lat, p.Long, x, y) : CalcPixelCoords(p.Lat, p.Long, x, y);
    if (!ok) continue;
    dx.push_back(double(p.X) - x), dy.push_back(double(p.Y) - y);
  }
  if (dx.size() < 3) return;
  auto sd = [](const std::vector<double>& v) {
    double m = 0, s = 0;
    for (double e : v) m += e;
    m /= v.size();
    for (double e : v) s += (e - m) * (e - m);
    return std::sqrt(s / (v.size() - 1));
  };
  DevX = sd(dx), DevY = sd(dy);
}

bool PositionInMap(double Lat, double Long, const TCoords& Corners) {
  const auto& c = Corners;
  const double s = (c[3].Lat - c[0].Lat) * (c[0].Long - Long) + (c[3].Long - c[0].Long) * (Lat - c[0].Lat);
  for (int k = 0; k < 3; ++k) {
    const double f = (c[k].Lat - c[k + 1].Lat) * (c[k + 1].Long - Long) + (c[k].Long - c[k + 1].Long) * (Lat - c[k + 1].Lat);
    if (!(f * s > 0)) return false;
  }
  return true;
}

}  // namespace QEL_geomap
