// Straight lines in the plane.
//
// TSLine holds a line in the general form A*x + B*y + C = 0, which takes
// vertical lines (B = 0) as readily as any other; A and B are never both
// zero. It builds lines through two points, through a point at an angle, from
// slope and intercept, and as normals and parallels of other lines; it
// evaluates x for y and y for x, slope, intercept, direction and the distance
// of a point; it intersects two lines, measures the angle between them and
// clips a line to an axis-parallel rectangle.
//
// Everything is evaluated directly from the closed formulas in double
// precision, so results carry the rounding of a few operations. Where a
// formula would divide by zero (x of a horizontal line, slope of a vertical
// one) an EQELSLineError is raised and the line keeps its parameters, except
// that CalcX/CalcY divide by 1E-100 instead when SubstituteInf is set, giving
// a huge but finite answer that a caller can compare against bounds.
#pragma once

#include <functional>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_sline {

using QEL_qelbase::EQELSLineError;

class TSLine : public QEL_platform::TComponent {
 public:
  // A new line is y = 0 (A = 0, B = 1, C = 0).
  explicit TSLine(QEL_platform::TComponent* AOwner = nullptr);

  double ParA() const { return a_; }
  double ParB() const { return b_; }
  double ParC() const { return c_; }
  // A and B may not both become zero: the setters raise "parameter A and B
  // must not both be zero" and leave the line as it was.
  void SetParA(double Value);
  void SetParB(double Value);
  void SetParC(double Value);

  bool SubstituteInf() const { return substitute_inf_; }
  void SetSubstituteInf(bool Value) { substitute_inf_ = Value; }

  // The line through (X1, Y1) and (X2, Y2); false (line unchanged) when the
  // two points coincide.
  [[nodiscard]] bool LineFrom2Points(double X1, double Y1, double X2, double Y2);
  // The line through (X, Y) whose direction makes Angle (radians) with the
  // x axis.
  void LineThroughPoint(double X, double Y, double Angle);
  // y = Slope * x + Intercept.
  void LineFromSlopeIcpt(double Slope, double Intercept);
  // This line becomes the normal (the parallel) to Line through (X, Y).
  // Line may be this line itself.
  void NormalLine(double X, double Y, const TSLine& Line);
  void ParallelLine(double X, double Y, const TSLine& Line);

  // The crossing point with Line; false (X, Y unchanged) for parallel lines.
  [[nodiscard]] bool InterSection(const TSLine& Line, double& X, double& Y) const;
  // The acute angle between the two lines, in [0, pi/2] radians.
  double AngleBetweenLines(const TSLine& Line) const;
  // Slope k and intercept d of y = k*x + d; raises for a vertical line.
  void CalcKDForm(double& k, double& d) const;

  // x of the point with ordinate Y, y of the point with abscissa X.
  double CalcX(double Y) const;
  double CalcY(double X) const;
  double GetSlope() const;
  double GetIntercept() const;
  // The angle of the direction vector (B, -A) in [0, 2 pi).
  double GetDirect() const;
  // The perpendicular distance of (X, Y) from the line.
  double Distance(double X, double Y) const;

  // The part of the line inside the rectangle [XMin, XMax] x [YMin, YMax]
  // (bounds inclusive) as its two end points, found where the line meets the
  // four sides (left, right, bottom, top in that order). True when the line
  // meets the rectangle; a line that only touches a corner gives that corner
  // as both ends. A crossing found twice (at a corner) counts once, so the
  // ends are always the two different ends of the visible piece.
  bool ClipBox(double XMin, double YMin, double XMax, double YMax, double& X1, double& Y1, double& X2,
               double& Y2);

  // Fired after every change of the parameters.
  std::function<void(QEL_platform::TObject* Sender)> OnChange;

 protected:
  void Changed();

 private:
  void Set(double A, double B, double C);

  double a_ = 0, b_ = 1, c_ = 0;
  bool substitute_inf_ = false;
};

}  // namespace QEL_sline
