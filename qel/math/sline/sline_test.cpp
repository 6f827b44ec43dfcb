/*
 * Checks TSLine by tracing its formulas on small lines: stored coefficients, direction in each
 * quadrant, normals, parallels, intersections and angles. It also covers the refusals with their
 * exact messages, the OnChange count, and ClipBox on [0, 10] x [0, 10]. ExpectError requires an
 * EQELSLineError carrying the given text.
 */
#include <qel/math/sline/sline.h>

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using QEL_sline::EQELSLineError;
using QEL_sline::TSLine;

namespace {

constexpr double pi = std::numbers::pi;

// Returning normally is a failure. Only EQELSLineError is caught, so any other exception escapes,
// and the message must match exactly.
void ExpectError(const std::function<void()>& f, const std::string& text) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << text;
  } catch (const EQELSLineError& e) {
    EXPECT_EQ(e.Message(), text);
  }
}

}  // namespace

TEST(SLine, StandsOutsideTheLibraryErrorFamily) {
  static_assert(!std::is_base_of_v<QEL_qelbase::EQELError, EQELSLineError>);
  static_assert(std::is_base_of_v<QEL_platform::Exception, EQELSLineError>);
}

TEST(SLine, ConstructionsGiveTheirLines) {
  TSLine l;
  EXPECT_EQ(l.ParA(), 0);
  EXPECT_EQ(l.ParB(), 1);
  EXPECT_EQ(l.ParC(), 0);
  EXPECT_FALSE(l.SubstituteInf());

  // A = Y1 - Y2, B = X2 - X1 and C = X1*Y2 - Y1*X2 give -2, 2, 0, so the slope -A/B is 1 and the
  // intercept 0.
  ASSERT_TRUE(l.LineFrom2Points(0, 0, 2, 2));
  EXPECT_EQ(l.ParA(), -2);
  EXPECT_EQ(l.ParB(), 2);
  EXPECT_EQ(l.ParC(), 0);
  EXPECT_EQ(l.GetSlope(), 1);
  EXPECT_EQ(l.GetIntercept(), 0);
  EXPECT_DOUBLE_EQ(l.GetDirect(), pi / 4);

  // Coincident points leave the line alone.
  EXPECT_FALSE(l.LineFrom2Points(1, 1, 1, 1));
  EXPECT_EQ(l.ParA(), -2);

  // Stored as 0.5*x - y + 1 = 0, so CalcY(4) = (-2 - 1) / -1 = 3 and CalcX(3) = (3 - 1) / 0.5 = 4.
  l.LineFromSlopeIcpt(0.5, 1);
  EXPECT_DOUBLE_EQ(l.CalcY(4), 3);
  EXPECT_DOUBLE_EQ(l.CalcX(3), 4);
  double k = 0, d = 0;
  l.CalcKDForm(k, d);
  EXPECT_DOUBLE_EQ(k, 0.5);
  EXPECT_DOUBLE_EQ(d, 1);

  // Through (1, 2) at 30 degrees: every point (1, 2) + t (cos, sin) lies on it.
  l.LineThroughPoint(1, 2, pi / 6);
  for (double t : {-3.0, 0.0, 2.5})
    EXPECT_NEAR(l.Distance(1 + t * std::cos(pi / 6), 2 + t * std::sin(pi / 6)), 0, 1e-14);
  EXPECT_NEAR(l.GetDirect(), pi / 6, 1e-15);
}

TEST(SLine, DirectionCoversAllQuadrants) {
  TSLine l;
  // (dx, dy) of the second point against the first, and the expected angle.
  struct Case {
    double dx, dy, angle;
  } cases[] = {{1, 0, 0},          {1, 1, pi / 4},     {0, 1, pi / 2},      {-1, 1, 3 * pi / 4},
               {-1, 0, pi},        {-1, -1, 5 * pi / 4}, {0, -1, 3 * pi / 2}, {1, -1, 7 * pi / 4}};
  for (const auto& c : cases) {
    // From (3, 4) the direction (B, -A) equals (dx, dy), so each case pins one quadrant of
    // GetDirect.
    ASSERT_TRUE(l.LineFrom2Points(3, 4, 3 + c.dx, 4 + c.dy));
    EXPECT_NEAR(l.GetDirect(), c.angle, 1e-15) << c.dx << " " << c.dy;
  }
}

TEST(SLine, NormalParallelIntersectionAndAngle) {
  TSLine base, other;
  // base is 2x - y + 1 = 0 and its normal through (3, 4) is x + 2y - 11 = 0. The dot product of
  // their normals is 0, and they cross at (1.8, 4.6).
  base.LineFromSlopeIcpt(2, 1);
  other.NormalLine(3, 4, base);
  EXPECT_NEAR(other.Distance(3, 4), 0, 1e-15);
  EXPECT_DOUBLE_EQ(other.AngleBetweenLines(base), pi / 2);
  double x = 0, y = 0;
  ASSERT_TRUE(base.InterSection(other, x, y));
  EXPECT_NEAR(base.Distance(x, y), 0, 1e-14);
  EXPECT_NEAR(other.Distance(x, y), 0, 1e-14);
  // The foot of the normal is the nearest point of base to (3, 4).
  EXPECT_NEAR(std::hypot(x - 3, y - 4), base.Distance(3, 4), 1e-14);

  // The parallel 2x - y + 5 = 0 gives determinant 2*(-1) - 2*(-1) = 0, so the 42s stay. Its zero
  // cross product gives angle 0.
  other.ParallelLine(0, 5, base);
  EXPECT_DOUBLE_EQ(other.CalcY(0), 5);
  x = y = 42;
  EXPECT_FALSE(base.InterSection(other, x, y));
  EXPECT_EQ(x, 42);
  EXPECT_EQ(y, 42);
  EXPECT_EQ(other.AngleBetweenLines(base), 0);

  // Building from itself is allowed.
  base.NormalLine(0, 0, base);
  EXPECT_DOUBLE_EQ(base.GetSlope(), -0.5);

  TSLine a, b;
  // Stored as (0, -1, 0) and (1, -1, 0): the cross product is 1 one way and -1 the other, and fabs
  // makes both pi/4.
  a.LineFromSlopeIcpt(0, 0);
  b.LineFromSlopeIcpt(1, 0);
  EXPECT_DOUBLE_EQ(a.AngleBetweenLines(b), pi / 4);
  EXPECT_DOUBLE_EQ(b.AngleBetweenLines(a), pi / 4);
}

TEST(SLine, RefusalsKeepTheLine) {
  TSLine l;
  ASSERT_TRUE(l.LineFrom2Points(2, 0, 2, 5));  // x = 2: A = -5, B = 0, C = 10
  ExpectError([&] { l.CalcY(1); }, "cannot calculate y");
  ExpectError([&] { l.GetSlope(); }, "slope is infinite");
  ExpectError([&] { l.GetIntercept(); }, "cannot calculate intercept (line is parallel to y axis)");
  double k = 7, d = 7;
  ExpectError([&] { l.CalcKDForm(k, d); }, "cannot convert to k-d-form if ParB is zero");
  EXPECT_EQ(k, 7);
  ExpectError([&] { l.SetParA(0); }, "parameter A and B must not both be zero");
  EXPECT_EQ(l.ParA(), -5);
  // After the refusals CalcX still solves -5x + 10 = 0 for 2. With SubstituteInf, CalcY(1) becomes
  // (5 - 10) / 1E-100.
  EXPECT_DOUBLE_EQ(l.CalcX(123), 2);
  l.SetSubstituteInf(true);
  EXPECT_GT(std::fabs(l.CalcY(1)), 1e90);

  TSLine h;  // y = 0
  ExpectError([&] { h.CalcX(1); }, "cannot calculate x");
  ExpectError([&] { h.SetParB(0); }, "parameter A and B must not both be zero");
  EXPECT_EQ(h.ParB(), 1);
  h.SetParC(-3);  // no check
  EXPECT_EQ(h.CalcY(10), 3);
  // x + y - 3 = 0 first, then B = 0 is allowed because A is 1, leaving x - 3 = 0.
  h.SetParA(1);
  h.SetParB(0);  // now allowed: A is 1
  EXPECT_EQ(h.CalcX(0), 3);
}

TEST(SLine, ChangesAreAnnounced) {
  TSLine l;
  int changes = 0;
  l.OnChange = [&](QEL_platform::TObject* sender) {
    EXPECT_EQ(sender, &l);
    ++changes;
  };
  EXPECT_TRUE(l.LineFrom2Points(0, 0, 1, 1));
  EXPECT_FALSE(l.LineFrom2Points(0, 0, 0, 0));
  // SetParA(0) passes because B is 1, then SetParB(0) throws with A zero. That leaves three
  // announced changes, counting the first LineFrom2Points.
  l.SetParC(2);
  try {
    l.SetParA(0);
    l.SetParB(0);
  } catch (const EQELSLineError&) {
  }
  EXPECT_EQ(changes, 3);
}

TEST(SLine, ClipBoxGivesTheVisiblePiece) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;     // two points of the line
    bool meets;
    double ex1, ey1, ex2, ey2;  // the expected ends, in the order found
  } cases[] = {
      {"diagonal y = x/2 + 1", 0, 1, 2, 2, true, 0, 1, 10, 6},
      {"outside", 0, 20, 1, 21, false, 0, 0, 0, 0},
      {"vertical", 3, -5, 3, 50, true, 3, 0, 3, 10},
      {"horizontal", -5, 7, 50, 7, true, 0, 7, 10, 7},
      {"along the left side", 0, -1, 0, 1, true, 0, 0, 0, 10},
      {"along the bottom side", -1, 0, 1, 0, true, 0, 0, 10, 0},
      {"main diagonal", 0, 0, 1, 1, true, 0, 0, 10, 10},
      {"from a corner, steep", 0, 0, 1, 2, true, 0, 0, 5, 10},
      {"into the opposite corner, steep", 10, 10, 9, 8, true, 10, 10, 5, 0},
      {"touching a corner only", -1, 1, 1, -1, true, 0, 0, 0, 0},
      {"through bottom and top", 2, 0, 4, 10, true, 2, 0, 4, 10},
  };
  // Expected ends follow ClipBox's search order, e.g. y = 2x - 10 from (10, 10) meets the right
  // side at (10, 10) before the bottom at (5, 0).
  for (const auto& c : cases) {
    TSLine l;
    ASSERT_TRUE(l.LineFrom2Points(c.x1, c.y1, c.x2, c.y2));
    double x1 = -99, y1 = -99, x2 = -99, y2 = -99;
    bool meets = l.ClipBox(0, 0, 10, 10, x1, y1, x2, y2);
    EXPECT_EQ(meets, c.meets) << c.what;
    EXPECT_FALSE(l.SubstituteInf()) << c.what;
    if (!meets || !c.meets) continue;
    EXPECT_NEAR(x1, c.ex1, 1e-12) << c.what;
    EXPECT_NEAR(y1, c.ey1, 1e-12) << c.what;
    EXPECT_NEAR(x2, c.ex2, 1e-12) << c.what;
    EXPECT_NEAR(y2, c.ey2, 1e-12) << c.what;
  }
  // The substitution is switched on only for the call.
  TSLine l;
  // With the setting already on, ClipBox restores true. y = 0 meets the box at (-1, 0) and (1, 0).
  l.SetSubstituteInf(true);
  double x1, y1, x2, y2;
  EXPECT_TRUE(l.ClipBox(-1, -1, 1, 1, x1, y1, x2, y2));
  EXPECT_TRUE(l.SubstituteInf());
}
