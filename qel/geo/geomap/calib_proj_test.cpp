// Accuracy on synthetic map sheets: PROJ projects a graticule onto an image
// of known scale; the calibration is fitted to rounded reference pixels and
// judged at independent check points, in pixels, in both directions.
#include <qel/geo/geomap/calib.h>

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <functional>

using namespace QEL_geomap;

namespace {

struct TSheet {
  PJ* P = nullptr;
  double X0 = 0, Y0 = 0, Scale = 1;  // projected top-left corner and metres per pixel
  explicit TSheet(const char* def) : P(proj_create(PJ_DEFAULT_CTX, def)) {}
  ~TSheet() { proj_destroy(P); }
  TSheet(const TSheet&) = delete;
  void Projected(double lat, double lon, double& x, double& y) const {
    const PJ_COORD c = proj_trans(P, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
    x = c.xy.x, y = c.xy.y;
  }
  void Pixel(double lat, double lon, double& X, double& Y) const {
    double x, y;
    Projected(lat, lon, x, y);
    X = (x - X0) / Scale, Y = (Y0 - y) / Scale;
  }
  // Places the image so that (latTop, lonLeft) is near pixel (0, 0).
  void Frame(double latTop, double lonLeft, double scale) {
    Scale = scale;
    Projected(latTop, lonLeft, X0, Y0);
  }
};

struct TError {
  double ToPixel = 0, FromPixel = 0;  // largest error at the check points, pixels
};

// The lat/lon grid lat0..lat1 x lon0..lon1 with n x n nodes, shifted by a
// fraction of a cell for check points.
void Grid(double lat0, double lat1, double lon0, double lon1, int n, double shift,
          const std::function<void(double, double)>& f) {
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      const double a = (i + shift) / (n - 1), b = (k + shift) / (n - 1);
      if (a > 1 || b > 1) continue;
      f(lat0 + a * (lat1 - lat0), lon0 + b * (lon1 - lon0));
    }
}

TError CheckPoints(const TGeoCalibration& c, const TSheet& s, double lat0, double lat1, double lon0, double lon1) {
  TError e;
  Grid(lat0, lat1, lon0, lon1, 7, 0.37, [&](double lat, double lon) {
    double X, Y, x = 0, y = 0, la = 0, lo = 0, bx, by;
    s.Pixel(lat, lon, X, Y);
    EXPECT_TRUE(c.GeoToPixel(lat, lon, x, y));
    e.ToPixel = std::max(e.ToPixel, std::hypot(x - X, y - Y));
    EXPECT_TRUE(c.PixelToGeo(X, Y, la, lo));
    s.Pixel(la, lo, bx, by);
    e.FromPixel = std::max(e.FromPixel, std::hypot(bx - X, by - Y));
  });
  return e;
}

void AddReferencePoints(TGeoCalibration& c, const TSheet& s, double lat0, double lat1, double lon0, double lon1,
                        int n) {
  Grid(lat0, lat1, lon0, lon1, n, 0, [&](double lat, double lon) {
    double X, Y;
    s.Pixel(lat, lon, X, Y);
    c.AddCalibPoint(lat, lon, int32_t(std::lround(X)), int32_t(std::lround(Y)));
  });
}

void Report(const char* what, const TError& e) {
  std::printf("  %-44s check points: geo->pixel %.3f px, pixel->geo %.3f px\n", what, e.ToPixel, e.FromPixel);
}

}  // namespace

TEST(CalibAccuracy, ModelsMatchingTheirProjection) {
  {
    TSheet s("+proj=eqc +lat_ts=0 +lon_0=0 +ellps=WGS84");
    s.Frame(50, 5, 100);
    TGeoCalibration c;
    c.SetImageSize(6000, 6000);
    c.SetCalibModel(cmEquiRect);
    AddReferencePoints(c, s, 45, 50, 5, 10, 4);
    const TError e = CheckPoints(c, s, 45, 50, 5, 10);
    Report("plate carree, affine model", e);
    EXPECT_LT(e.ToPixel, 0.5);
    EXPECT_LT(e.FromPixel, 0.5);
  }
  {
    TSheet s("+proj=mill +R=6371000 +lon_0=0");
    s.Frame(70, -30, 5000);
    TGeoCalibration c;
    c.SetImageSize(2000, 2000);
    c.SetCalibModel(cmMillerCylindrical);
    AddReferencePoints(c, s, -10, 70, -30, 40, 5);
    const TError e = CheckPoints(c, s, -10, 70, -30, 40);
    Report("Miller world map, Miller model", e);
    EXPECT_LT(e.ToPixel, 0.5);
    EXPECT_LT(e.FromPixel, 0.5);
  }
  {
    // A UTM sheet of zone 32 at 5 m per pixel, reference points in UTM;
    // the sheet reaches 0.3 degrees beyond the zone boundary at 12 E, as
    // sheets at a boundary do.
    TSheet s("+proj=utm +zone=32 +ellps=WGS84");
    s.Frame(48.3, 11.7, 5);
    TGeoCalibration c;
    c.SetImageSize(9000, 7000);
    c.SetUTMZone(32);
    c.SetCalibModel(cmUTM);
    Grid(48.0, 48.3, 11.7, 12.3, 4, 0, [&](double lat, double lon) {
      double x, y, X, Y;
      s.Projected(lat, lon, x, y);
      s.Pixel(lat, lon, X, Y);
      c.AddCalibPoint(y, x, 32, QEL_geobasics::hemiNorth, int32_t(std::lround(X)), int32_t(std::lround(Y)));
    });
    const TError e = CheckPoints(c, s, 48.0, 48.3, 11.7, 12.3);
    Report("UTM sheet across 12 E, UTM model of zone 32", e);
    EXPECT_LT(e.ToPixel, 0.5);
    EXPECT_LT(e.FromPixel, 0.5);
  }
}

TEST(CalibAccuracy, ModelsApproximatingTheirProjection) {
  {
    // Lambert conformal conic of Europe, 2 km per pixel.
    TSheet s("+proj=lcc +lat_1=40 +lat_2=60 +lat_0=50 +lon_0=10 +ellps=WGS84");
    s.Frame(60, -5, 2000);
    TGeoCalibration c;
    c.SetImageSize(1200, 1200);
    c.SetCalibModel(cmConicConformal);
    AddReferencePoints(c, s, 44, 60, 0, 20, 5);
    const TError e = CheckPoints(c, s, 44, 60, 0, 20);
    Report("Lambert conic 16 x 20 degrees, conic model", e);
    EXPECT_LT(e.ToPixel, 3);
    EXPECT_LT(e.FromPixel, 3);
  }
  {
    // A topographic sheet (transverse Mercator, 30' x 20'), 5 m per pixel.
    TSheet s("+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel");
    s.Frame(48.5, 8.5, 5);
    TGeoCalibration c;
    c.SetImageSize(8000, 8000);
    c.SetCalibModel(cmBiquadraticPn);
    AddReferencePoints(c, s, 48 + 1 / 6.0, 48.5, 8.5, 9.0, 4);
    const TError e = CheckPoints(c, s, 48 + 1 / 6.0, 48.5, 8.5, 9.0);
    Report("topographic sheet 30' x 20', biquadratic", e);
    EXPECT_LT(e.ToPixel, 0.5);
    EXPECT_LT(e.FromPixel, 0.5);

    // The same sheet through its graticule: 4 parallels and 4 meridians
    // traced at 5 points each.
    TGeoCalibration g;
    g.SetImageSize(8000, 8000);
    g.SetCalibModel(cmParabolicIp);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 5; ++k) {
        const double lat = 48 + 1 / 6.0 + i / 9.0, lonAlong = 8.5 + k / 8.0;
        const double lon = 8.5 + i / 6.0, latAlong = 48 + 1 / 6.0 + k / 12.0;
        double X, Y;
        s.Pixel(lat, lonAlong, X, Y);
        g.AddCalibPoint(gtlParallel, lat, int32_t(std::lround(X)), int32_t(std::lround(Y)));
        s.Pixel(latAlong, lon, X, Y);
        g.AddCalibPoint(gtlMeridian, lon, int32_t(std::lround(X)), int32_t(std::lround(Y)));
      }
    ASSERT_TRUE(g.RecalcGratMat());
    const TError eg = CheckPoints(g, s, 48 + 1 / 6.0, 48.5, 8.5, 9.0);
    Report("topographic sheet 30' x 20', graticule", eg);
    EXPECT_LT(eg.ToPixel, 1);
    EXPECT_LT(eg.FromPixel, 1);
  }
}
