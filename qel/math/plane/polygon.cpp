#include <qel/math/plane/polygon.h>

#include <algorithm>

namespace QEL_math2 {

namespace {

// Twice the signed area of the triangle o, a, b: positive when b lies to the
// left of the directed line o -> a.
inline double Cross(double ox, double oy, double ax, double ay, double bx, double by) {
  return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

}  // namespace

bool PointIsInsidePolygon(double X, double Y, const TPDblArray& Polygon) {
  const size_t n = Polygon.size();
  if (n < 3) return false;
  const TPointDouble* p = Polygon.data();
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double ax = p[j].X, ay = p[j].Y, bx = p[i].X, by = p[i].Y;
    const bool a_left = ax <= X, b_left = bx <= X;
    if (a_left != b_left) {
      // The edge spans X, half-open: the point lies on it, below it or above.
      const double side = Cross(ax, ay, bx, by, X, Y);
      if (side == 0) return false;
      // With the edge running towards +X a point below it is on its right.
      if ((side < 0) == (bx > ax)) inside = !inside;
    } else if (ax == X || bx == X) {
      // A vertical edge at X, or an edge ending at X: the point may sit on it.
      if (Cross(ax, ay, bx, by, X, Y) == 0 && std::min(ay, by) <= Y && Y <= std::max(ay, by) &&
          std::min(ax, bx) <= X && X <= std::max(ax, bx))
        return false;
    }
  }
  return inside;
}

double PolygonArea(const TPDblArray& Polygon) {
  const size_t n = Polygon.size();
  if (n < 3) return 0;
  const TPointDouble* p = Polygon.data();
  double sum = (p[n - 1].X - p[0].X) * (p[n - 1].Y + p[0].Y);
  for (size_t i = 0; i + 1 < n; ++i) sum += (p[i].X - p[i + 1].X) * (p[i].Y + p[i + 1].Y);
  return 0.5 * sum;
}

TPointDouble PolygonCentroid(const TPDblArray& Polygon) {
  const size_t n = Polygon.size();
  if (n == 0) return {};
  // Moments about the first vertex keep the products small and exact longer.
  const double x0 = Polygon[0].X, y0 = Polygon[0].Y;
  double a2 = 0, mx = 0, my = 0;
  for (size_t i = 1; i + 1 < n; ++i) {
    const double ux = Polygon[i].X - x0, uy = Polygon[i].Y - y0;
    const double vx = Polygon[i + 1].X - x0, vy = Polygon[i + 1].Y - y0;
    const double c = ux * vy - vx * uy;
    a2 += c;
    mx += c * (ux + vx);
    my += c * (uy + vy);
  }
  if (a2 == 0) {
    double sx = 0, sy = 0;
    for (const auto& q : Polygon) {
      sx += q.X;
      sy += q.Y;
    }
    return {sx / double(n), sy / double(n)};
  }
  return {x0 + mx / (3 * a2), y0 + my / (3 * a2)};
}

bool PointIsInsideConvexHull(double X, double Y, const TPDblArray& Hull) {
  const size_t n = Hull.size();
  if (n < 3) return false;
  const TPointDouble* h = Hull.data();
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    if (!(Cross(h[j].X, h[j].Y, h[i].X, h[i].Y, X, Y) > 0)) return false;
  return true;
}

TPDblArray Convex2DHull(const TPDblArray& Points) {
  TPDblArray pts(Points);
  std::sort(pts.begin(), pts.end(),
            [](const TPointDouble& a, const TPointDouble& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  pts.erase(std::unique(pts.begin(), pts.end(),
                        [](const TPointDouble& a, const TPointDouble& b) { return a.X == b.X && a.Y == b.Y; }),
            pts.end());
  const size_t n = pts.size();
  if (n < 3) return pts;
  // Lower chain left to right, then upper chain right to left; a point that
  // does not make a strict left turn is dropped, collinear ones included.
  TPDblArray hull(2 * n);
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    while (k >= 2 && Cross(hull[k - 2].X, hull[k - 2].Y, hull[k - 1].X, hull[k - 1].Y, pts[i].X, pts[i].Y) <= 0)
      --k;
    hull[k++] = pts[i];
  }
  for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower &&
           Cross(hull[k - 2].X, hull[k - 2].Y, hull[k - 1].X, hull[k - 1].Y, pts[i].X, pts[i].Y) <= 0)
      --k;
    hull[k++] = pts[i];
  }
  // The last point is the first one again; all-collinear input leaves just
  // the two ends.
  hull.resize(k - 1);
  return hull;
}

}  // namespace QEL_math2
