// Plane polygons and point sets: point in polygon, signed area and centroid,
// point in convex hull, and the convex hull of a point set.
//
// A polygon is a TPDblArray indexed from 0 and implicitly closed (the last
// point connects to the first); it may be convex or not, and may repeat
// vertices or run along collinear stretches. Counter-clockwise means with X to
// the right and Y upwards.
//
// The tests decide sides by the sign of a 2x2 cross product in double
// precision, without division. That is exact for integer coordinates up to
// about 2^26 and otherwise rounds like any floating-point orientation test, so
// a point within a few ulps of an edge may fall on either side of it.
#pragma once

#include <qel/base/qelbase/qelbase.h>

namespace QEL_math2 {

using QEL_qelbase::TPDblArray;
using QEL_qelbase::TPointDouble;

// Whether (X, Y) lies strictly inside Polygon, by counting the edges that a
// ray from the point towards increasing Y crosses (odd: inside). An edge is
// taken as half-open in X (it includes its end with the smaller X and not the
// other), so a ray through a vertex counts the two edges that meet there once
// between them, or not at all where they both lie on one side. Points on the
// boundary (edges and vertices) are outside, as are all points of a polygon
// with fewer than three vertices. O(n).
bool PointIsInsidePolygon(double X, double Y, const TPDblArray& Polygon);

// The signed area by the trapezoid (shoelace) formula: positive when the
// vertices run counter-clockwise, negative clockwise, 0 with fewer than three.
// For a self-intersecting polygon the lobes add with their own signs.
double PolygonArea(const TPDblArray& Polygon);

// The centroid of the area enclosed by Polygon (the first moments divided by
// the signed area, so the sense of the vertices does not matter). A polygon of
// zero area has no such centroid; it gives the mean of its vertices instead
// (and (0, 0) for an empty one).
TPointDouble PolygonCentroid(const TPDblArray& Polygon);

// Whether (X, Y) lies strictly to the left of every edge of Hull, taken
// (last -> 0), (0 -> 1), ... (n-2 -> n-1): for a counter-clockwise convex
// polygon, strictly inside it. Points on an edge are outside, and so is every
// point of a hull with fewer than three points. O(n); stops at the first edge
// the point fails.
bool PointIsInsideConvexHull(double X, double Y, const TPDblArray& Hull);

// The vertices of the convex hull of Points, counter-clockwise, starting at
// the point with the smallest X (the smallest Y among equal X). Points inside
// the hull or on the middle of one of its edges are left out, and repeated
// points appear once, so all-equal points give one point and collinear points
// the two ends of their segment; the result is empty only for empty input.
// Sorting by coordinates and two monotone chains (Andrew's method):
// O(n log n).
TPDblArray Convex2DHull(const TPDblArray& Points);

}  // namespace QEL_math2
