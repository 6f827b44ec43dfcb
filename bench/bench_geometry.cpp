// Plane geometry beside Boost.Geometry: point in polygon for 10^6 points
// against a 1,000-vertex star-shaped polygon, and the convex hull of 10^6
// normally distributed points; the summary gives our time over Boost's.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include <qel/math/plane/polygon.h>
#include "best_times.h"

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, false>;
using QEL_qelbase::TPDblArray;

// Built once on first call and kept for the run. Seed 1000 gives the same 1,000 vertices every
// time, at equal angle steps of 2π/1000 with radii in [50, 100). The outline is therefore
// star-shaped about the origin and wound counter-clockwise.
const TPDblArray& Polygon() {
  static const TPDblArray poly = [] {
    std::mt19937 rng(1000);
    std::uniform_real_distribution<double> radius(50, 100);
    TPDblArray p;
    for (int i = 0; i < 1000; ++i) {
      const double a = 2 * std::numbers::pi * i / 1000;
      const double r = radius(rng);
      p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
  }();
  return poly;
}

const TPDblArray& Points() {
  static const TPDblArray pts = [] {
    std::mt19937 rng(6);
    // With standard deviation 60, points land inside radius 50, in the band between 50 and 100
    // where the outline decides, and outside 100, so every case of the test is exercised.
    std::normal_distribution<double> g(0, 60);
    TPDblArray p(1000000);
    // In a braced list the two draws are evaluated left to right, so x always takes the first
    // value and y the second on every compiler.
    for (auto& q : p) q = {g(rng), g(rng)};
    return p;
  }();
  return pts;
}

BPolygon BoostPolygon() {
  BPolygon b;
  // The Boost type is declared counter-clockwise and open, which matches Polygon()'s vertex order
  // with no repeated closing vertex, so the ring is copied as is.
  for (const auto& p : Polygon()) b.outer().push_back(BPoint(p.X, p.Y));
  return b;
}

std::vector<BPoint> BoostPoints() {
  std::vector<BPoint> v;
  for (const auto& p : Points()) v.push_back(BPoint(p.X, p.Y));
  return v;
}

// Each true result adds 1, so the return is the number of points reported inside. It reads
// Polygon() and Points() directly, with no conversion.
long InsideQel() {
  long n = 0;
  const auto& poly = Polygon();
  for (const auto& p : Points()) n += QEL_math2::PointIsInsidePolygon(p.X, p.Y, poly);
  return n;
}

long InsideBoost(const BPolygon& poly, const std::vector<BPoint>& pts) {
  long n = 0;
  for (const auto& p : pts) n += bg::within(p, poly);
  return n;
}

void BM_PointInPolygon_qel(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(InsideQel());
}
void BM_PointInPolygon_boost(benchmark::State& s) {
  // The conversion to Boost types happens once before the loop, so only bg::within is timed.
  const BPolygon poly = BoostPolygon();
  const auto pts = BoostPoints();
  for (auto _ : s) benchmark::DoNotOptimize(InsideBoost(poly, pts));
}
void BM_ConvexHull_qel(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(QEL_math2::Convex2DHull(Points()).size());
}
void BM_ConvexHull_boost(benchmark::State& s) {
  // The input is built once outside the timed loop. A new hull polygon each iteration means every
  // timed call starts from an empty output.
  bg::model::multi_point<BPoint> mp;
  for (const auto& p : Points()) mp.push_back(BPoint(p.X, p.Y));
  for (auto _ : s) {
    BPolygon hull;
    bg::convex_hull(mp, hull);
    benchmark::DoNotOptimize(hull.outer().size());
  }
}

// Each repetition is one pass over all 10^6 points. The run names then carry the suffix
// /iterations:1 (or :3 below), which main's Ratio calls spell out, so these counts and those
// strings must change together.
BENCHMARK(BM_PointInPolygon_qel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PointInPolygon_boost)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ConvexHull_qel)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ConvexHull_boost)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // Both correctness checks run before any timing. The inside counts and the hull areas are
  // computed once here and decide the exit status.
  const long inside_qel = InsideQel();
  const long inside_boost = InsideBoost(BoostPolygon(), BoostPoints());
  bg::model::multi_point<BPoint> mp;
  for (const auto& p : Points()) mp.push_back(BPoint(p.X, p.Y));
  BPolygon bh;
  bg::convex_hull(mp, bh);
  const double area_qel = QEL_math2::PolygonArea(QEL_math2::Convex2DHull(Points()));
  // A relative tolerance: for a hull area of 40,000 the two areas may differ by at most 4e-5.
  const bool same_hull = std::fabs(area_qel - bg::area(bh)) <= 1e-9 * area_qel;
  benchmark::Initialize(&argc, argv);
  TBestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  std::printf("\nours / Boost.Geometry processor time (below 1 = faster):\n");
  std::printf("  point in polygon, 10^6 points, 1000 vertices: %.2f  (inside: %ld vs %ld)\n",
              best.Ratio("BM_PointInPolygon_qel/iterations:1", "BM_PointInPolygon_boost/iterations:1"), inside_qel,
              inside_boost);
  std::printf("  convex hull of 10^6 points:                   %.2f  (hull areas %s)\n",
              best.Ratio("BM_ConvexHull_qel/iterations:3", "BM_ConvexHull_boost/iterations:3"), same_hull ? "equal" : "DIFFER");
  benchmark::Shutdown();
  // Exit status 1 when either the counts or the areas disagree, whatever the timings.
  return inside_qel == inside_boost && same_hull ? 0 : 1;
}
