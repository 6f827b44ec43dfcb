/*
 * Implements TSLine on the coefficients a_, b_, c_ of A*x + B*y + C = 0. Every change goes through
 * Set, which stores all three and then fires OnChange through Changed. Each refusal throws through
 * Fail before a field is written, so nothing is announced for it.
 */
#include <qel/math/sline/sline.h>

#include <cmath>
#include <numbers>

namespace QEL_sline {

namespace {

// The stand-in divisor of CalcX/CalcY when SubstituteInf is set.
constexpr double kTinyDivisor = 1E-100;

[[noreturn]] void Fail(const char* Text) { throw EQELSLineError(Text); }

}  // namespace

TSLine::TSLine(QEL_platform::TComponent* AOwner) : QEL_platform::TComponent(AOwner) {}

void TSLine::Changed() {
  if (OnChange) OnChange(this);
}

void TSLine::Set(double A, double B, double C) {
  a_ = A;
  b_ = B;
  c_ = C;
  Changed();
}

void TSLine::SetParA(double Value) {
  if (b_ == 0 && Value == 0) Fail("parameter A and B must not both be zero");
  Set(Value, b_, c_);
}

void TSLine::SetParB(double Value) {
  if (a_ == 0 && Value == 0) Fail("parameter A and B must not both be zero");
  Set(a_, Value, c_);
}

void TSLine::SetParC(double Value) { Set(a_, b_, Value); }

bool TSLine::LineFrom2Points(double X1, double Y1, double X2, double Y2) {
  if (X1 == X2 && Y1 == Y2) return false;
  // Both points satisfy the equation with these values; e.g. (0, 0) and (2, 2) give A = -2, B = 2,
  // C = 0. Distinct points keep A and B from both being zero.
  Set(Y1 - Y2, X2 - X1, X1 * Y2 - Y1 * X2);
  return true;
}

void TSLine::LineThroughPoint(double X, double Y, double Angle) {
  double a = -std::sin(Angle), b = std::cos(Angle);
  Set(a, b, -a * X - b * Y);
}

void TSLine::LineFromSlopeIcpt(double Slope, double Intercept) { Set(Slope, -1, Intercept); }

void TSLine::NormalLine(double X, double Y, const TSLine& Line) {
  // Line's coefficients go into locals before Set overwrites this line, which is what lets Line be
  // this object. The normal (-B, A) is Line's own direction, which makes the new line
  // perpendicular to it.
  double a = -Line.b_, b = Line.a_;
  Set(a, b, -a * X - b * Y);
}

void TSLine::ParallelLine(double X, double Y, const TSLine& Line) {
  double a = Line.a_, b = Line.b_;
  Set(a, b, -a * X - b * Y);
}

bool TSLine::InterSection(const TSLine& Line, double& X, double& Y) const {
  // d is the determinant of the two normals. At zero the lines are parallel or equal and X, Y stay
  // unwritten; otherwise Cramer's rule gives the crossing.
  double d = a_ * Line.b_ - Line.a_ * b_;
  if (d == 0) return false;
  X = (b_ * Line.c_ - Line.b_ * c_) / d;
  Y = (c_ * Line.a_ - Line.c_ * a_) / d;
  return true;
}

double TSLine::AngleBetweenLines(const TSLine& Line) const {
  // s is the dot product of the normals; at zero they are perpendicular, where the tangent would
  // divide by zero. Otherwise fabs(atan(cross / dot)) gives the acute angle.
  double s = a_ * Line.a_ + b_ * Line.b_;
  if (s == 0) return std::numbers::pi / 2;
  return std::fabs(std::atan((a_ * Line.b_ - Line.a_ * b_) / s));
}

void TSLine::CalcKDForm(double& k, double& d) const {
  if (b_ == 0) Fail("cannot convert to k-d-form if ParB is zero");
  k = -a_ / b_;
  d = -c_ / b_;
}

double TSLine::CalcX(double Y) const {
  double a = a_;
  if (a == 0) {
    if (!substitute_inf_) Fail("cannot calculate x");
    a = kTinyDivisor;
  }
  return (-Y * b_ - c_) / a;
}

double TSLine::CalcY(double X) const {
  double b = b_;
  if (b == 0) {
    if (!substitute_inf_) Fail("cannot calculate y");
    b = kTinyDivisor;
  }
  return (-X * a_ - c_) / b;
}

double TSLine::GetSlope() const {
  if (b_ == 0) Fail("slope is infinite");
  return -a_ / b_;
}

double TSLine::GetIntercept() const {
  if (b_ == 0) Fail("cannot calculate intercept (line is parallel to y axis)");
  return -c_ / b_;
}

double TSLine::GetDirect() const {
  constexpr double pi = std::numbers::pi;
  double phi;
  // atan(-A/B) in (-pi/2, pi/2) is the angle of (B, -A) when B > 0. B < 0 points the other way and
  // adds pi, as does B = 0 from ±pi/2; e.g. A = -1, B = 0 gives pi/2.
  if (b_ != 0)
    phi = std::atan(-a_ / b_);
  else
    phi = a_ > 0 ? pi / 2 : -pi / 2;
  if (b_ <= 0) return phi + pi;
  if (a_ > 0) return phi + 2 * pi;
  return phi;
}

double TSLine::Distance(double X, double Y) const {
  return std::fabs(a_ * X + b_ * Y + c_) / std::hypot(a_, b_);
}

bool TSLine::ClipBox(double XMin, double YMin, double XMax, double YMax, double& X1, double& Y1, double& X2,
                     double& Y2) {
  // The sides are met through CalcX/CalcY with the stand-in divisor, so a
  // line parallel to a side meets it far outside the bounds and is refused
  // there without a special case.
  bool saved = substitute_inf_;
  substitute_inf_ = true;
  struct Candidate {
    double x, y;
    bool on;
  };
  // A line lying along a side has numerator 0 there: x = 0, stored as (-2, 0, 0), gives yl = 0 but
  // yr = 20 / 1E-100.
  double yl = CalcY(XMin), yr = CalcY(XMax), xb = CalcX(YMin), xt = CalcX(YMax);
  substitute_inf_ = saved;
  const Candidate candidates[4] = {
      {XMin, yl, YMin <= yl && yl <= YMax},
      {XMax, yr, YMin <= yr && yr <= YMax},
      {xb, YMin, XMin <= xb && xb <= XMax},
      {xt, YMax, XMin <= xt && xt <= XMax},
  };
  int found = 0;
  // Sides are visited left, right, bottom, top. The second end is the first later hit at a
  // different place, so a corner found twice counts once: y = 2x gives (0, 0), then (5, 10).
  for (const auto& c : candidates) {
    if (!c.on) continue;
    if (found == 0) {
      X1 = c.x;
      Y1 = c.y;
      found = 1;
    } else if (c.x != X1 || c.y != Y1) {
      X2 = c.x;
      Y2 = c.y;
      return true;
    }
  }
  if (found == 0) return false;
  // Only one point of the rectangle lies on the line: it touches a corner.
  X2 = X1;
  Y2 = Y1;
  return true;
}

}  // namespace QEL_sline
