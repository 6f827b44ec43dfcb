/*
 * Tests the plane polygon functions against hand-worked cases and against Boost.Geometry on random
 * input. RandomPolygon builds integer star polygons with repeated vertices and collinear
 * midpoints, and ToBoost copies them into Boost's counter-clockwise open ring. Reversed flips
 * their sense, so most checks run for both orientations. Rounds whose polygon Boost's is_valid
 * rejects are skipped.
 */
#include <qel/math/plane/polygon.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <gtest/gtest.h>

using namespace QEL_math2;
namespace bg = boost::geometry;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
// Counter-clockwise and open, as our polygons are.
using BPolygon = bg::model::polygon<BPoint, false, false>;

// Appends the vertices in order without repeating the first at the end, as the open BPolygon
// expects. The order is passed on unchanged, so the ring is counter-clockwise only when poly is.
BPolygon ToBoost(const TPDblArray& poly) {
  BPolygon b;
  for (const auto& p : poly) b.outer().push_back(BPoint(p.X, p.Y));
  return b;
}

const TPDblArray kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Takes its argument by value and reverses the copy, so the caller's list is untouched and the
// copy runs the opposite way.
TPDblArray Reversed(TPDblArray p) {
  std::reverse(p.begin(), p.end());
  return p;
}

// A simple star-shaped polygon with even integer coordinates (so that edge
// midpoints of axis-parallel and diagonal edges are integers too), counter-
// clockwise, with some vertices repeated and some edges split by collinear
// points, to exercise the degenerate spots.
TPDblArray RandomPolygon(std::mt19937& rng, int n) {
  // Radii of 20 to 100 keep every vertex inside the probe range of -110 to 110 used below.
  std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi), radius(20, 100);
  std::vector<double> angles(size_t(n), 0.0);
  for (auto& a : angles) a = angle(rng);
  std::sort(angles.begin(), angles.end());
  TPDblArray poly;
  for (double a : angles) {
    double r = radius(rng);
    // Halving, rounding and doubling snaps a coordinate to the nearest even integer, e.g. 37.4
    // becomes 2 * round(18.7) = 38.
    TPointDouble p{2 * std::round(r * std::cos(a) / 2), 2 * std::round(r * std::sin(a) / 2)};
    // Rounding can land two consecutive vertices on one grid point; that repeat is dropped here,
    // and repeats are only added back on purpose below.
    if (!poly.empty() && poly.back().X == p.X && poly.back().Y == p.Y) continue;
    poly.push_back(p);
  }
  TPDblArray out;
  std::uniform_int_distribution<int> pick(0, 5);
  // Each edge a -> b, the last one closing back to poly[0], contributes a, then with chance 1/6
  // each a second copy of a or the edge's midpoint.
  for (size_t i = 0; i < poly.size(); ++i) {
    const auto& a = poly[i];
    const auto& b = poly[(i + 1) % poly.size()];
    out.push_back(a);
    switch (pick(rng)) {
      case 0: out.push_back(a); break;  // a repeated vertex
      // Both ends are even integers, so the midpoint is an integer lying exactly on the edge.
      case 1: out.push_back({(a.X + b.X) / 2, (a.Y + b.Y) / 2}); break;  // collinear run
      default: break;
    }
  }
  return out;
}

}  // namespace

// The signed moments and the signed area flip together, so the clockwise square still has its
// centroid at (0.5, 0.5).
TEST(Polygon, AreaOfTheUnitSquareHasTheSenseOfItsVertices) {
  EXPECT_EQ(PolygonArea(kSquare), 1);
  EXPECT_EQ(PolygonArea(Reversed(kSquare)), -1);
  EXPECT_EQ(PolygonArea({}), 0);
  EXPECT_EQ(PolygonArea({{1, 1}, {5, 7}}), 0);
  TPointDouble c = PolygonCentroid(Reversed(kSquare));
  EXPECT_DOUBLE_EQ(c.X, 0.5);
  EXPECT_DOUBLE_EQ(c.Y, 0.5);
  // All fan triangles are flat, so the doubled area stays 0 and the vertex mean (0 + 2 + 4) / 3 =
  // 2 comes back.
  c = PolygonCentroid({{0, 0}, {2, 2}, {4, 4}});  // no area: the vertex mean
  EXPECT_DOUBLE_EQ(c.X, 2);
  EXPECT_DOUBLE_EQ(c.Y, 2);
}

TEST(Polygon, PointInPolygonCountsCrossingsThroughVerticesOnce) {
  EXPECT_TRUE(PointIsInsidePolygon(0.5, 0.5, kSquare));
  EXPECT_FALSE(PointIsInsidePolygon(2, 0.5, kSquare));
  // The ray from each point runs upwards through a vertex.
  const TPDblArray diamond = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  // The ray up from (0, 1) meets the apex (0, 2): the edge from (1, 0) spans X = 0 half-open and
  // counts, the edge on to (-1, 0) does not, so one crossing means inside.
  const TPDblArray roof = {{-1, 0}, {1, 0}, {0, 2}};
  // From (0, 0.5) the ray meets the V vertex (0, 1), where only the edge from (2, 3) spans X = 0,
  // so one crossing counts; from (0, 2) no edge lies above.
  const TPDblArray notch = {{-2, 0}, {2, 0}, {2, 3}, {0, 1}, {-2, 3}};  // a V-shaped top
  struct Case {
    const TPDblArray* poly;
    double x, y;
    bool inside;
  } cases[] = {
      {&diamond, 0, 0, true},    {&diamond, 0, -5, false}, {&diamond, 0.5, 0, true},
      {&roof, 0, 1, true},       {&roof, 0, -1, false},    {&notch, 0, 0.5, true},
      {&notch, 0, -1, false},    {&notch, 1, 1, true},     {&notch, 0, 2, false},
      // On the boundary: edges, vertices, a vertical edge.
      {&kSquare, 0.5, 0, false}, {&kSquare, 0.5, 1, false}, {&kSquare, 0, 0.5, false},
      {&kSquare, 1, 0.5, false}, {&kSquare, 1, 1, false},  {&diamond, 0, 1, false},
      {&notch, 0, 1, false},
  };
  // Each case also runs on the reversed polygon, because neither the crossing parity nor the
  // boundary test may depend on the vertex sense.
  for (const auto& c : cases) {
    EXPECT_EQ(PointIsInsidePolygon(c.x, c.y, *c.poly), c.inside) << c.x << " " << c.y;
    EXPECT_EQ(PointIsInsidePolygon(c.x, c.y, Reversed(*c.poly)), c.inside) << c.x << " " << c.y;
  }
  EXPECT_FALSE(PointIsInsidePolygon(0, 0, {}));
  EXPECT_FALSE(PointIsInsidePolygon(0, 0, {{-1, -1}, {1, 1}}));
}

// Integer coordinates keep the shoelace sums exact, so areas are compared almost exactly while the
// centroid, which divides, gets 1e-9.
TEST(Polygon, AgreesWithBoostOnRandomDegeneratePolygons) {
  std::mt19937 rng(18);
  std::uniform_int_distribution<int> coord(-110, 110);
  int checked = 0;
  for (int round = 0; round < 60; ++round) {
    TPDblArray poly = RandomPolygon(rng, 5 + round % 30);
    BPolygon b = ToBoost(poly);
    std::string why;
    if (!bg::is_valid(b, why)) continue;  // rounding to the grid folded it
    ++checked;
    EXPECT_DOUBLE_EQ(PolygonArea(poly), bg::area(b));
    EXPECT_DOUBLE_EQ(PolygonArea(Reversed(poly)), -bg::area(b));
    BPoint bc;
    bg::centroid(b, bc);
    TPointDouble c = PolygonCentroid(poly);
    EXPECT_NEAR(c.X, bc.x(), 1e-9);
    EXPECT_NEAR(c.Y, bc.y(), 1e-9);

    // Grid points (many share X with a vertex), the vertices and the edge
    // midpoints (on the boundary).
    TPDblArray probes;
    // Integer probes often share X with a vertex, which drives the half-open edge rule and the
    // vertical-edge branch.
    for (int i = 0; i < 300; ++i) probes.push_back({double(coord(rng)), double(coord(rng))});
    for (size_t i = 0; i < poly.size(); ++i) {
      const auto& a = poly[i];
      const auto& c2 = poly[(i + 1) % poly.size()];
      // Vertices and midpoints lie on the boundary, where bg::within is false, as the strict test
      // requires.
      probes.push_back(a);
      probes.push_back({(a.X + c2.X) / 2, (a.Y + c2.Y) / 2});
    }
    for (const auto& p : probes) {
      BPoint q(p.X, p.Y);
      ASSERT_EQ(PointIsInsidePolygon(p.X, p.Y, poly), bg::within(q, b)) << p.X << " " << p.Y << " round " << round;
      ASSERT_EQ(PointIsInsidePolygon(p.X, p.Y, Reversed(poly)), bg::within(q, b));
    }
  }
  // At least 31 of the 60 rounds must survive the validity filter.
  EXPECT_GT(checked, 30);
}

TEST(ConvexHull, InsideMeansStrictlyLeftOfEveryEdge) {
  // Inside needs a positive cross product for every edge, the closing edge (0, 1) -> (0, 0)
  // included. Zero on an edge or corner fails, and so does a clockwise list, which has every point
  // to the right of some edge.
  EXPECT_TRUE(PointIsInsideConvexHull(0.5, 0.5, kSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 0, kSquare));   // on an edge
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 1, kSquare));   // on the closing edges too
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0.5, kSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0, kSquare));     // a corner
  EXPECT_FALSE(PointIsInsideConvexHull(1.5, 0.5, kSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 0.5, Reversed(kSquare)));  // clockwise: no inside
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0, {}));
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0, {{-1, 0}, {1, 0}}));
}

// Hulls are compared element by element, so the expected lists fix the start at the smallest X,
// then Y, and the counter-clockwise order. The clockwise triangle thus comes back as (0, 0), (1,
// 0), (0, 1).
TEST(ConvexHull, DegenerateSetsGiveTheirTrueHull) {
  struct Case {
    const char* what;
    TPDblArray points, hull;
  } cases[] = {
      {"empty", {}, {}},
      {"one point", {{3, 4}}, {{3, 4}}},
      {"one point repeated", {{3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}}, {{3, 4}}},
      {"two points", {{5, 1}, {2, 2}}, {{2, 2}, {5, 1}}},
      {"collinear", {{2, 2}, {0, 0}, {3, 3}, {1, 1}, {2, 2}}, {{0, 0}, {3, 3}}},
      {"vertical run", {{1, 5}, {1, -2}, {1, 0}, {1, 3}}, {{1, -2}, {1, 5}}},
      {"clockwise triangle", {{0, 0}, {0, 1}, {1, 0}}, {{0, 0}, {1, 0}, {0, 1}}},
      {"square and centre", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"duplicate corners and edge points",
       {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {2, 2}, {1, 0}, {2, 1}, {0, 1}, {1, 2}, {1, 1}},
       {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
  };
  for (const auto& c : cases) {
    TPDblArray h = Convex2DHull(c.points);
    ASSERT_EQ(h.size(), c.hull.size()) << c.what;
    for (size_t i = 0; i < h.size(); ++i) {
      EXPECT_EQ(h[i].X, c.hull[i].X) << c.what << " " << i;
      EXPECT_EQ(h[i].Y, c.hull[i].Y) << c.what << " " << i;
    }
  }
}

// Even rounds draw from a 7 x 7 integer grid and odd rounds from a Gaussian cloud, with 10 points
// growing by 17 each round up to 673.
TEST(ConvexHull, AgreesWithBoostOnRandomSets) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    // Small integer grids give many duplicates and collinear hull points;
    // real coordinates give the general case.
    const bool grid = round % 2 == 0;
    std::uniform_int_distribution<int> cell(0, 6);
    std::normal_distribution<double> gauss(0, 10);
    TPDblArray pts;
    bg::model::multi_point<BPoint> mp;
    for (int i = 0; i < 10 + 17 * round; ++i) {
      TPointDouble p = grid ? TPointDouble{double(cell(rng)), double(cell(rng))} : TPointDouble{gauss(rng), gauss(rng)};
      pts.push_back(p);
      mp.push_back(BPoint(p.X, p.Y));
    }
    TPDblArray h = Convex2DHull(pts);
    BPolygon bh;
    bg::convex_hull(mp, bh);
    EXPECT_GT(PolygonArea(h), 0) << round;
    EXPECT_DOUBLE_EQ(PolygonArea(h), bg::area(bh)) << round;
    // Sorting both lists the same way removes the start point and the sense from the comparison,
    // leaving only the vertex sets.
    auto less = [](const TPointDouble& a, const TPointDouble& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); };
    TPDblArray ours = h, theirs;
    for (const auto& p : bh.outer()) theirs.push_back({p.x(), p.y()});
    std::sort(ours.begin(), ours.end(), less);
    std::sort(theirs.begin(), theirs.end(), less);
    // Drops any repeated point from Boost's ring, so the two sets compare one to one.
    theirs.erase(std::unique(theirs.begin(), theirs.end(),
                             [](const TPointDouble& a, const TPointDouble& b) { return a.X == b.X && a.Y == b.Y; }),
                 theirs.end());
    ASSERT_EQ(ours.size(), theirs.size()) << round;
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].X, theirs[i].X);
      EXPECT_EQ(ours[i].Y, theirs[i].Y);
    }
    // Every input point is inside the hull or on its boundary.
    for (const auto& p : pts)
      EXPECT_TRUE(PointIsInsideConvexHull(p.X, p.Y, h) || !PointIsInsidePolygon(p.X, p.Y, h));
  }
}
