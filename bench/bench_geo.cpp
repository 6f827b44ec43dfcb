// UTM forward and reverse on 10^6 random positions against GeographicLib's
// UTMUPS, and the seven-parameter datum shift (OSGB 1936 to WGS 84) against
// PROJ's proj_trans_generic on the same positions.
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <GeographicLib/UTMUPS.hpp>
#include <proj.h>

#include <qel/geo/geobasics/geobasics.h>

#include "best_times.h"

namespace {

using namespace QEL_geobasics;

constexpr size_t kPoints = 1000000;

struct TPoints {
  // Latitudes are drawn from [-80, 84) and longitudes from [-180, 180). Heights run from -100 to
  // 3000 m and are read only by the datum shift.
  std::vector<double> lat, lon, h;             // inside the UTM grid
  std::vector<int32_t> zone;                   // their UTM positions
  std::vector<double> easting, northing;
  // std::vector<bool> is bit-packed, so reading p.south[i] costs a bit extraction. Both reverse
  // benchmarks pay this cost alike.
  std::vector<bool> south;
};

// The points are built once, on the first call, through a function-local static set by a lambda.
// The fixed seed gives every run the same positions. main calls this before any benchmark, so
// generating the points is never timed.
const TPoints& Points() {
  static const TPoints p = [] {
    TPoints t;
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> lat(-80, 84), lon(-180, 180), h(-100, 3000);
    for (size_t i = 0; i < kPoints; ++i) {
      t.lat.push_back(lat(rng));
      t.lon.push_back(lon(rng));
      t.h.push_back(h(rng));
      int32_t zone;
      double e, n;
      // Our own forward conversion fills the zone, easting and northing. Both reverse benchmarks
      // therefore invert the same inputs. A latitude of exactly 0 counts as north.
      LatLongToUTM(t.lat.back(), t.lon.back(), gelWGS84, zone, e, n);
      t.zone.push_back(zone);
      t.easting.push_back(e);
      t.northing.push_back(n);
      t.south.push_back(t.lat.back() < 0);
    }
    return t;
  }();
  return p;
}

void BM_UTMForward_qel(benchmark::State& state) {
  const TPoints& p = Points();
  // The outputs are summed and handed to DoNotOptimize so the compiler cannot drop the
  // conversions. The zone is added too, so computing it is part of the cost.
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPoints; ++i) {
      int32_t zone;
      double e, n;
      LatLongToUTM(p.lat[i], p.lon[i], gelWGS84, zone, e, n);
      sum += e + n + zone;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_UTMForward_GeographicLib(benchmark::State& state) {
  const TPoints& p = Points();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPoints; ++i) {
      int zone;
      bool northp;
      double e, n;
      GeographicLib::UTMUPS::Forward(p.lat[i], p.lon[i], zone, northp, e, n);
      sum += e + n + zone;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_UTMReverse_qel(benchmark::State& state) {
  const TPoints& p = Points();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPoints; ++i) {
      double lat, lon;
      UTMToLatLong(p.easting[i], p.northing[i], p.zone[i], p.south[i], gelWGS84, lat, lon);
      sum += lat + lon;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_UTMReverse_GeographicLib(benchmark::State& state) {
  const TPoints& p = Points();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPoints; ++i) {
      double lat, lon;
      // GeographicLib takes a north flag, hence the negated south.
      GeographicLib::UTMUPS::Reverse(p.zone[i], !p.south[i], p.easting[i], p.northing[i], lat, lon);
      sum += lat + lon;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// Datum ID of the source datum. The benchmark, the PROJ pipeline and the disagreement check all
// reach its parameters through this same ID.
constexpr int32_t kOSGB36 = 183;

void BM_Helmert_qel(benchmark::State& state) {
  const TPoints& p = Points();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < kPoints; ++i) {
      double lat, lon, h;
      HelmertTransform(kOSGB36, p.lat[i], p.lon[i], p.h[i], kDatumWGS84, lat, lon, h);
      sum += lat + lon + h;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The same shift as one PROJ pipeline: Cartesian on Airy 1830, the
// position-vector Helmert step, geodetic on WGS 84.
std::string ProjPipeline() {
  // GeoDatum's result is dereferenced directly, so kOSGB36 must name a datum the library knows.
  const TGeoDatum& d = *GeoDatum(kOSGB36);
  std::ostringstream s;
  // Seventeen significant digits let each double parameter round-trip exactly through the text of
  // the pipeline.
  s.precision(17);
  // The datum's stored shift, scale and rotation values go into the string unchanged. Their units
  // must therefore be the ones PROJ's helmert step reads.
  s << "+proj=pipeline +step +proj=cart +a=" << GeoEllipsoidData[d.Ellipsoid].a
    << " +b=" << GeoEllipsoidData[d.Ellipsoid].b << " +step +proj=helmert +x=" << d.DX << " +y=" << d.DY
    << " +z=" << d.DZ << " +s=" << d.ScalePPM << " +rx=" << d.RotX << " +ry=" << d.RotY << " +rz=" << d.RotZ
    << " +convention=position_vector +step +inv +proj=cart +ellps=WGS84";
  return s.str();
}

void BM_Helmert_PROJ(benchmark::State& state) {
  const TPoints& p = Points();
  // The context and the transformation are created outside the timed loop, so only the
  // transformation itself is measured.
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, ProjPipeline().c_str());
  // The buffers are allocated once. They are refilled every iteration because proj_trans_generic
  // overwrites them with its results.
  std::vector<double> lam(kPoints), phi(kPoints), h(kPoints);
  for (auto _ : state) {
    // The conversion to radians and the copy (PROJ works in place) are part
    // of its cost, as our routine takes degrees.
    for (size_t i = 0; i < kPoints; ++i) {
      lam[i] = p.lon[i] * (M_PI / 180);
      phi[i] = p.lat[i] * (M_PI / 180);
      h[i] = p.h[i];
    }
    // Each array has a stride of one double. The time coordinate is passed as null with a count of
    // 0.
    proj_trans_generic(pj, PJ_FWD, lam.data(), sizeof(double), kPoints, phi.data(), sizeof(double), kPoints,
                       h.data(), sizeof(double), kPoints, nullptr, 0, 0);
    benchmark::DoNotOptimize(lam.data());
  }
  proj_destroy(pj);
  proj_context_destroy(ctx);
}

// main finds each result by these function names through TBestTimes. Renaming a benchmark also
// means changing the matching Ratio call.
BENCHMARK(BM_UTMForward_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_UTMForward_GeographicLib)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_UTMReverse_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_UTMReverse_GeographicLib)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Helmert_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Helmert_PROJ)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The largest difference between our shift and PROJ's over the first points, m.
double HelmertDisagreement() {
  const TPoints& p = Points();
  PJ* pj = proj_create(nullptr, ProjPipeline().c_str());
  double worst = 0;
  // Only the first 10,000 positions are compared, one coordinate at a time through proj_trans.
  for (size_t i = 0; i < 10000; ++i) {
    PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(p.lon[i] * M_PI / 180, p.lat[i] * M_PI / 180, p.h[i], 0));
    double lat, lon, h;
    HelmertTransform(kOSGB36, p.lat[i], p.lon[i], p.h[i], kDatumWGS84, lat, lon, h);
    // This converts degrees to metres along the equator: pi/180 x 6378137 is about 111,319.5 m, so
    // 1e-8 degrees is about 1.1 mm. Longitude differences use the same factor.
    const double m = M_PI / 180 * 6378137;
    // std::remainder with 360 folds the longitude difference into [-180, 180]. For example,
    // 179.9999999 against -179.9999999 counts as 0.0000002 degrees, not 359.9999998. The height
    // difference is already in metres.
    worst = std::max({worst, std::fabs(lat - c.lpz.phi * 180 / M_PI) * m,
                      std::fabs(std::remainder(lon - c.lpz.lam * 180 / M_PI, 360.0)) * m, std::fabs(h - c.lpz.z)});
  }
  proj_destroy(pj);
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  Points();
  // The accuracy check runs before benchmark::Initialize and before any timing, on the same points
  // the benchmarks use.
  const double disagreement = HelmertDisagreement();
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  // best collects the runs' times and is read afterwards by name.
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\nours / peer processor time on 10^6 positions (below 1 = faster):\n");
  std::printf("  UTM forward vs GeographicLib UTMUPS::Forward: %.2f\n",
              best.Ratio("BM_UTMForward_qel", "BM_UTMForward_GeographicLib"));
  std::printf("  UTM reverse vs GeographicLib UTMUPS::Reverse: %.2f\n",
              best.Ratio("BM_UTMReverse_qel", "BM_UTMReverse_GeographicLib"));
  std::printf("  Helmert OSGB36 -> WGS 84 vs PROJ proj_trans_generic: %.2f  (largest difference %.2g m)\n",
              best.Ratio("BM_Helmert_qel", "BM_Helmert_PROJ"), disagreement);
  benchmark::Shutdown();
  // The exit status is 1 when the largest difference reaches 1 mm. A build step can then fail on
  // accuracy, even though the timings are still printed.
  return disagreement < 1e-3 ? 0 : 1;
}
