#include <qel/math/plane/greatcircle.h>

#include <cmath>
#include <numbers>
#include <random>

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

using QEL_math2::SphereGreatCircleDist;

TEST(GreatCircle, QuarterTurnsAndIdenticalPositions) {
  EXPECT_DOUBLE_EQ(SphereGreatCircleDist(6378000, 0, 0, 0, 90), 6378000 * std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(SphereGreatCircleDist(1, 90, 0, -90, 0), std::numbers::pi);
  EXPECT_DOUBLE_EQ(SphereGreatCircleDist(1, 0, -170, 0, 170), 20 * std::numbers::pi / 180);
  EXPECT_EQ(SphereGreatCircleDist(6378000, 47.5, 15.25, 47.5, 15.25), 0);
  EXPECT_EQ(SphereGreatCircleDist(6378000, 12, 359, 12, -1), 0);
  // At a pole the longitude does not matter.
  EXPECT_EQ(SphereGreatCircleDist(6378000, 90, 10, 90, 100), 0);
}

namespace {

// The haversine formula in extended precision: for short arcs it has no
// cancellation, so it is good to far better than 1e-12 relative there.
double HaversineExtended(double radius, double lat1, double lon1, double lat2, double lon2) {
  const long double d = std::numbers::pi_v<long double> / 180;
  // cos(lat) as sin(90 - |lat|), so that it is exactly 0 at a pole.
  const long double c1 = std::sin((90 - std::fabs((long double)lat1)) * d);
  const long double c2 = std::sin((90 - std::fabs((long double)lat2)) * d);
  const long double dp = ((long double)lat2 - lat1) * d, dl = ((long double)lon2 - lon1) * d;
  const long double a = std::sin(dp / 2) * std::sin(dp / 2) + c1 * c2 * std::sin(dl / 2) * std::sin(dl / 2);
  return double(radius * 2 * std::asin(std::sqrt(a)));
}

}  // namespace

TEST(GreatCircle, AgreesWithTheGeodesicOnASphere) {
  const double radius = 6378000;
  const GeographicLib::Geodesic sphere(radius, 0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), tiny(-1e-6, 1e-6);
  // The geodesic solver is accurate to a nanometre or so in absolute terms,
  // which for arcs of a few centimetres is more than 1e-12 relative: there
  // the extended-precision haversine is the reference.
  auto check = [&](double la1, double lo1, double la2, double lo2) {
    double expected;
    sphere.Inverse(la1, lo1, la2, lo2, expected);
    double got = SphereGreatCircleDist(radius, la1, lo1, la2, lo2);
    EXPECT_NEAR(got, expected, 1e-12 * expected + 2e-9) << la1 << " " << lo1 << " " << la2 << " " << lo2;
    if (expected < 1000) {
      double exact = HaversineExtended(radius, la1, lo1, la2, lo2);
      EXPECT_NEAR(got, exact, 1e-12 * exact) << la1 << " " << lo1 << " " << la2 << " " << lo2;
    }
  };
  for (int i = 0; i < 2000; ++i) {
    double la1 = lat(rng), lo1 = lon(rng);
    check(la1, lo1, lat(rng), lon(rng));
    // Neighbours a few centimetres to a hundred metres apart.
    check(la1, lo1, std::clamp(la1 + tiny(rng), -90.0, 90.0), lo1 + tiny(rng));
    // Nearly antipodal positions.
    check(la1, lo1, std::clamp(-la1 + tiny(rng) * 1000, -90.0, 90.0), lo1 + 180 + tiny(rng) * 1000);
  }
  check(90, 0, 45, 33);
  check(-90, 0, -89.9999999, 120);
}
