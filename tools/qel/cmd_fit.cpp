// qel fit: least-squares fits of y (column 2) on x (column 1) of a numeric
// table (rows with a missing cell are left out) with
// TCurveFit: coefficients with their standard errors and r^2, and a plot of
// the points with the fitted curve.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <qel/math/fit/curvefit.h>
#include <qel/platform/graphics/graphics.h>
#include "command.h"
#include "options.h"
#include "numcolumns.h"

namespace qel_tool {

namespace {

using QEL_math2::TCurveFit;

// The common form of every fit, read by the printing loop in Run and by Plot.
struct Result {
  std::vector<std::string> names;
  std::vector<double> values, stdErrs;  // stdErrs NaN where not available
  double r2 = 0;
  // Plot draws curve when it is set, and otherwise draws the circle from cx, cy and radius.
  std::function<double(double)> curve;  // y(x); empty for the circle
  double cx = 0, cy = 0, radius = 0;    // the circle
};

Result PolyFit(TCurveFit& cf, int order, bool centred) {
  Result r;
  std::vector<double> c(order + 1), se(order + 1);
  bool singular;
  double xc = 0;
  // The centred fit also returns xc, and its coefficients are for powers of (x - xc).
  bool ok = centred ? cf.CalcCenteredPolyFit(order, c, xc, r.r2, singular, se)
                    : cf.CalcPolyFit(order, c, r.r2, singular, se);
  if (!ok) throw QEL_qelbase::EQELMath2Error("the decomposition did not converge");
  if (centred) {
    r.names.push_back("xcenter");
    r.values.push_back(xc);
    // The centre has no standard error; NaN prints as "-".
    r.stdErrs.push_back(NAN);
  }
  for (int j = 0; j <= order; ++j) {
    r.names.push_back("c" + std::to_string(j));
    r.values.push_back(c[j]);
    r.stdErrs.push_back(se[j]);
  }
  r.curve = [c, xc](double x) {
    double y = 0;
    // Horner's rule on x - xc. For c = {1, 2, 3}, xc = 0 and x = 2: 3, then 3*2+2 = 8, then 8*2+1
    // = 17, which equals 1 + 4 + 12.
    for (size_t j = c.size(); j-- > 0;) y = y * (x - xc) + c[j];
    return y;
  };
  // A singular fit is still returned and printed, and only a warning is written.
  if (singular) std::cerr << "qel fit: warning: the design matrix is singular; minimum-norm coefficients\n";
  return r;
}

// Two-parameter fits: names of k and d, the fit, and y(x; k, d).
struct TwoParam {
  const char* option;
  const char* kName;
  const char* dName;
  // Points to a const TCurveFit method that stores k, d and r^2 in its three arguments.
  void (TCurveFit::*fit)(double&, double&, double&) const;
  double (*f)(double x, double k, double d);
};

// Each entry pairs an option with its fit and with the formula Plot uses to draw the result.
const TwoParam kTwoParam[] = {
    {"--recilin", "k", "d", &TCurveFit::CalcReciLinFit, [](double x, double k, double d) { return 1 / (k * x + d); }},
    {"--hyperbol", "k", "d", &TCurveFit::CalcHyperbolFit, [](double x, double k, double d) { return k / x + d; }},
    {"--recihyperbol", "k", "d", &TCurveFit::CalcReciHyperbolFit,
     [](double x, double k, double d) { return x / (d * x + k); }},
    {"--log", "k", "d", &TCurveFit::CalcLogFit, [](double x, double k, double d) { return k * std::log(x) + d; }},
    {"--recilog", "k", "d", &TCurveFit::CalcReciLogFit,
     [](double x, double k, double d) { return 1 / (k * std::log(x) + d); }},
    {"--power", "k", "d", &TCurveFit::CalcPowerFit, [](double x, double k, double d) { return d * std::pow(x, k); }},
    {"--exp", "k", "d", &TCurveFit::CalcExponentialFit,
     [](double x, double k, double d) { return d * std::exp(k * x); }},
};

void Plot(const TCurveFit& cf, const Result& r, const std::string& out) {
  const int W = 640, H = 480, M = 40;
  double x0 = cf.MinX(), x1 = cf.MaxX(), y0 = cf.MinY(), y1 = cf.MaxY();
  // The plotting range is widened so that the whole fitted circle stays in view.
  if (r.radius > 0) {
    x0 = std::min(x0, r.cx - r.radius); x1 = std::max(x1, r.cx + r.radius);
    y0 = std::min(y0, r.cy - r.radius); y1 = std::max(y1, r.cy + r.radius);
  }
  // A range of zero width, such as a single point, is widened by 1 on each side.
  if (x1 <= x0) { x0 -= 1; x1 += 1; }
  if (y1 <= y0) { y0 -= 1; y1 += 1; }
  // A 5% margin is added on each side, but the axis labels show the range without the margin.
  double padx = 0.05 * (x1 - x0), pady = 0.05 * (y1 - y0);
  x0 -= padx; x1 += padx; y0 -= pady; y1 += pady;
  auto px = [&](double x) { return static_cast<int32_t>(std::lround(M + (x - x0) / (x1 - x0) * (W - 2 * M))); };
  auto py = [&](double y) { return static_cast<int32_t>(std::lround(H - M - (y - y0) / (y1 - y0) * (H - 2 * M))); };
  QEL_platform::TBitmap bmp(W, H);
  QEL_platform::TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(QEL_platform::clWhite);
  c.FillRect({0, 0, W, H});
  c.Pen().SetColor(QEL_platform::clGray);
  c.MoveTo(M, H - M); c.LineTo(W - M, H - M);
  c.MoveTo(M, H - M); c.LineTo(M, M);
  c.Brush().SetStyle(QEL_platform::bsClear);
  c.TextOut(M, H - M + 6, NumText(x0 + padx));
  c.TextOut(W - M - 60, H - M + 6, NumText(x1 - padx));
  c.TextOut(2, M - 16, NumText(y1 - pady));
  c.TextOut(2, H - M - 16, NumText(y0 + pady));
  c.Pen().SetColor(QEL_platform::clBlue);
  c.Brush().SetStyle(QEL_platform::bsSolid);
  c.Brush().SetColor(QEL_platform::clBlue);
  for (int32_t i = 1; i <= cf.NumData(); ++i) {
    int32_t x = px(cf.GetDataX(i)), y = py(cf.GetDataY(i));
    c.Ellipse(x - 3, y - 3, x + 4, y + 4);
  }
  c.Pen().SetColor(QEL_platform::clRed);
  c.Pen().SetWidth(2);
  std::vector<QEL_platform::TPoint> pts;
  auto flush = [&] {
    if (pts.size() > 1) c.Polyline(pts);
    pts.clear();
  };
  // Samples 601 points: x across the padded range for a curve, or angles from 0 to 2 pi for the
  // circle.
  const int steps = 600;
  for (int s = 0; s <= steps; ++s) {
    double x, y;
    if (r.curve) {
      x = x0 + (x1 - x0) * s / steps;
      y = r.curve(x);
    } else {
      double a = 2 * M_PI * s / steps;
      x = r.cx + r.radius * std::cos(a);
      y = r.cy + r.radius * std::sin(a);
    }
    // Non-finite points and points more than ten ranges outside the view end the current piece.
    // This way a pole such as k/x at 0 is not joined across the plot.
    if (!std::isfinite(y) || y < y0 - 10 * (y1 - y0) || y > y1 + 10 * (y1 - y0)) { flush(); continue; }
    pts.push_back({px(x), py(y)});
  }
  flush();
  QEL_platform::SavePNGToFile(bmp, out);
}

// Columns 1 and 2 of the table as x and y; rows missing either are left out
// and counted on standard error.
void ReadPoints(const std::string& file, TCurveFit& cf) {
  const QEL_datatable::TNumTable t = QEL_datatable::ReadNumTable(file);
  // With fewer than two columns no point is entered, and Run then reports that there are no rows.
  if (t.NumCols < 2) return;
  int leftOut = 0;
  for (int r = 1; r <= t.NumRows; ++r) {
    double x = t.Cell(1, r), y = t.Cell(2, r);
    // Missing cells are not finite, so any row lacking x or y is skipped and counted.
    if (std::isfinite(x) && std::isfinite(y)) cf.EnterStatValue(x, y);
    else ++leftOut;
  }
  std::cerr << LeftOutNote("fit", file, leftOut, "row");
}

int Run(const Args& args) {
  // Without a fit option, the fit is a straight line.
  std::string file, png, kind = "--line";
  int order = 1;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--poly" || a == "--cpoly") {
      if (k + 1 >= args.size()) return UsageError("fit: " + a + " needs a degree (missing)");
      // The degree is limited to 0..30, and the option itself becomes the fit kind.
      order = static_cast<int>(ReadInt(args[++k], 0, 30, a));
      kind = a;
    } else if (a == "--png") {
      if (k + 1 >= args.size()) return UsageError("fit: --png needs an output file");
      png = args[++k];
    } else if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
      // Any other double-dash word is taken as the fit kind and checked only later, so the last
      // one wins: "--poly 3 --exp" fits an exponential.
      kind = a;
    } else if (!file.empty()) {
      return UsageError("fit takes one FILE");
    } else {
      file = a;
    }
  }
  if (file.empty()) return UsageError("fit needs a FILE ('-' for standard input)");
  try {
    TCurveFit cf;
    ReadPoints(file, cf);
    if (cf.NumData() == 0) {
      std::cerr << "qel fit: " << file << ": no rows with two numbers (x y)\n";
      return 1;
    }
    Result r;
    if (kind == "--line") {
      r = PolyFit(cf, 1, false);
      // Renames c0 and c1 to d and k, for y = k x + d.
      r.names = {"d", "k"};
    } else if (kind == "--parabola") {
      r = PolyFit(cf, 2, false);
    } else if (kind == "--poly" || kind == "--cpoly") {
      r = PolyFit(cf, order, kind == "--cpoly");
    } else if (kind == "--circle") {
      cf.CalcCircleFit(r.radius, r.cx, r.cy);
      r.names = {"radius", "xcenter", "ycenter"};
      r.values = {r.radius, r.cx, r.cy};
      r.stdErrs.assign(3, NAN);
      long double ss = 0, tot = 0;
      for (int32_t i = 1; i <= cf.NumData(); ++i) {
        double e = std::hypot(cf.GetDataX(i) - r.cx, cf.GetDataY(i) - r.cy) - r.radius;
        ss += e * e;
        // tot adds radius squared once per point, so r2 = 1 - sum(e^2) / (n R^2). For R = 2 and
        // four points each 0.1 off, 1 - 0.04/16 = 0.9975.
        tot += r.radius * r.radius;
      }
      r.r2 = tot > 0 ? static_cast<double>(1 - ss / tot) : 0;  // share of r^2 not in the radial residuals
    } else if (kind == "--gauss" || kind == "--hoerl") {
      double a, b, c;
      if (kind == "--gauss") {
        cf.CalcGaussFit(a, b, c, r.r2);
        r.names = {"amplitude", "mean", "sigma"};
        r.curve = [a, b, c](double x) { return a * std::exp(-(x - b) * (x - b) / (2 * c * c)); };
      } else {
        cf.CalcHoerlFit(a, b, c, r.r2);
        r.names = {"a", "b", "c"};
        r.curve = [a, b, c](double x) { return a * std::pow(b, x) * std::pow(x, c); };
      }
      r.values = {a, b, c};
      r.stdErrs.assign(3, NAN);
    } else {
      const TwoParam* tp = nullptr;
      for (const auto& t : kTwoParam)
        if (kind == t.option) tp = &t;
      if (!tp) return UsageError("fit: unknown option '" + kind + "' (see 'qel help fit')");
      double kk, d;
      (cf.*tp->fit)(kk, d, r.r2);
      r.names = {tp->kName, tp->dName};
      r.values = {kk, d};
      r.stdErrs.assign(2, NAN);
      // The formula pointer and both coefficients are captured by value, so the curve does not
      // depend on these locals.
      auto f = tp->f;
      r.curve = [f, kk, d](double x) { return f(x, kk, d); };
    }
    // Each line prints name, value and standard error, separated by tabs, with "-" where no
    // standard error exists.
    for (size_t i = 0; i < r.values.size(); ++i)
      std::printf("%s\t%s\t%s\n", r.names[i].c_str(), NumText(r.values[i]).c_str(),
                  std::isnan(r.stdErrs[i]) ? "-" : NumText(r.stdErrs[i]).c_str());
    std::printf("r2\t%s\n", NumText(r.r2).c_str());
    std::printf("n\t%d\n", cf.NumData());
    // The plot is drawn after the results are printed, so a drawing error still leaves the numbers
    // on standard output.
    if (!png.empty()) Plot(cf, r, png);
  } catch (const QEL_datatable::EQELDataTableError& e) {
    std::cerr << "qel fit: " << e.what() << "\n";  // names the file, line and column
    return 1;
  } catch (const std::exception& e) {
    // Other errors, including those from PolyFit and drawing, are reported with the input file
    // name.
    std::cerr << "qel fit: " << file << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

const CommandRegistrar fit_command(
    {"fit", "fit [--line|--poly N|--circle|--gauss|...] [--png OUT.png] FILE",
     "coefficients, standard errors and r2 of a fit of y on x; also --parabola --cpoly N --exp "
     "--power --log --recilog --recilin --hyperbol --recihyperbol --hoerl",
     Run});

}  // namespace

}  // namespace qel_tool
