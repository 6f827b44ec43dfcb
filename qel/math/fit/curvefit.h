// TCurveFit: pairs of values (x, y) with running sums, bivariate statistics
// and least-squares fits of straight lines, parabolas, polynomials, circles
// and the linearisable curves; plus the smoothing and differentiating
// filters of sampled signals (moving average, triangular weights,
// Savitzky-Golay) and the pseudo-inverse of a matrix.
//
// Storage: the points live in a two-column TMatrix (x in column 1, y in
// column 2) grown 1000 rows at a time; running sums in extended precision
// make means, standard deviations, the correlation and the closed-form fits
// O(1) per query. The fits that need the points themselves (line, parabola,
// polynomial, rank statistics) walk them once, centred on their means so
// that large offsets cost no digits.
//
// Methods and costs of the fits:
//   CalcLinFit, CalcParabolFit: centred normal equations in closed form,
//     O(n); exact for data on the curve up to rounding.
//   CalcPolyFit, CalcCenteredPolyFit: least squares by the singular value
//     decomposition of the n x (Order+1) design matrix, O(n Order^2);
//     singular values below 1e-14 of the largest are dropped (Singular).
//     The centred form scales x to unit spread first and stays well
//     conditioned up to order 10 and beyond where the plain one does not.
//   CalcCircleFit: Kasa's algebraic fit from the running sums, O(1); exact
//     for points on a circle, biased toward small radii for noisy arcs.
//   The linearisable curves: ordinary least squares on transformed values,
//     from the running sums in O(1) (Gauss and Hoerl with three parameters
//     by 3 x 3 normal equations): the textbook method, which weights the
//     points as the transform does (log fits favour small y). FitQual is
//     r^2 in the transformed coordinates:
//       CalcReciLinFit      y = 1/(k x + d)        (1/y on x)
//       CalcHyperbolFit     y = k/x + d            (y on 1/x)
//       CalcReciHyperbolFit y = x/(d x + k)        (1/y on 1/x)
//       CalcLogFit          y = k ln x + d         (y on ln x)
//       CalcReciLogFit      y = 1/(k ln x + d)     (1/y on ln x)
//       CalcPowerFit        y = d x^k              (ln y on ln x)
//       CalcExponentialFit  y = d e^(k x)          (ln y on x)
//       CalcHoerlFit        y = a b^x x^c          (ln y on x and ln x)
//       CalcGaussFit        y = A exp(-(x-Mu)^2/(2 Sigma^2)) (ln y on x, x^2)
//     A fit whose transform is undefined for some point entered since Init
//     (see the error set) raises EQELMath2Error naming the fit.
//   CubicSpline: interpolating cubic spline through the points sorted by x
//     (natural or with given end slopes), O(n) set-up cached until the
//     points change, O(log n) per value.
//   SmoothedSpline: Reinsch's smoothing spline with the weight
//     SplineSmoothing on roughness (0 interpolates), O(n) banded solve.
//
// Errors are EQELMath2Error with the routine shape ("CalcLinFit: not
// enough data points"). Fits with fewer points than parameters raise that
// error; none of them ever hands the decomposition fewer rows than columns.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>
#include <qel/platform/classes/classes.h>

namespace QEL_math2 {

using QEL_qelbase::EQELMath2Error;

enum TCurveFitError : uint8_t { cfeXLE0, cfeYLE0, cfeXEQ0, cfeYEQ0 };
// A set of TCurveFitError, indexed by the enumeration.
using TCurveFitErrors = std::bitset<4>;

class TCurveFit : public QEL_platform::TComponent {
 public:
  explicit TCurveFit(QEL_platform::TComponent* AOwner = nullptr);
  ~TCurveFit() override;

  // Empties the fit (sums, extremes, points, error set). Returns false.
  bool Init();
  void EnterStatValue(double X, double Y);  // NaN or infinite: EQELMath2Error, fit unchanged
  // Removes point Index (1..NumData) and closes the gap; the extremes and
  // the error set keep what they have seen.
  void RemoveStatValue(int32_t Index);

  int32_t NumData() const { return n_; }
  double GetDataX(int32_t Index) const;
  double GetDataY(int32_t Index) const;
  double MinX() const { return minX_; }
  double MaxX() const { return maxX_; }
  double MinY() const { return minY_; }
  double MaxY() const { return maxY_; }
  TCurveFitErrors ErrorSet() const { return errors_; }

  // ---- univariate and bivariate statistics --------------------------------------
  double GetMeanX() const;
  double GetMeanY() const;
  double GetMeanDiff() const;  // mean of x - y
  // Sample standard deviations (divisor n - 1) from the running sums; 0
  // for fewer than two points.
  double GetStdDevX() const;
  double GetStdDevY() const;
  double GetStdDevDiff() const;
  // Pearson's r; 0 for two points or fewer.
  double GetRxy() const;
  bool QuartilesX(double& Q1, double& Median, double& Q3) const;
  bool QuartilesY(double& Q1, double& Median, double& Q3) const;
  double GetSkewnessX() const;
  double GetSkewnessY() const;
  double GetKurtosisX() const;
  double GetKurtosisY() const;
  // Circular mean in [0, 360) of the angles (degrees) in column 1 (x) or 2
  // (y); 0 without points or when the sines and cosines cancel.
  double CalcMeanDegrees(int32_t Column) const;
  double GetMeanXDegrees() const { return CalcMeanDegrees(1); }
  double GetMeanYDegrees() const { return CalcMeanDegrees(2); }
  void CalcStatistics(int32_t& NumData, double& MeanX, double& MeanY, double& StdDevX, double& StdDevY,
                      double& MeanDiff, double& StdDevDiff, double& Rxy) const;

  // Rank statistics from the pair counts (O(n^2), cached until the points
  // change). Kendall's tau-b with its normal-approximation probability,
  // Goodman and Kruskal's gamma, Spearman's rho with tie correction; 0
  // where a denominator vanishes.
  void BasicRankCounts(int64_t& Concordant, int64_t& Discordant, int64_t& TiedYOnly, int64_t& TiedXOnly);
  double KendallsTau(double& Prob);
  double GetKruskalGamma();
  double GetSpearman() const;

  // ---- fits -----------------------------------------------------------------------------
  void CalcLinFit(double& k, double& d, double& FitQual) const;
  void CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual) const;
  // Coeffs[j] multiplies x^j (Coeffs must hold Order + 1 values). With
  // StdErrs (Order + 1 values too) also the standard errors of the
  // coefficients from the residual variance (0 without residual degrees of
  // freedom). False when the decomposition fails.
  bool CalcPolyFit(uint8_t Order, std::span<double> Coeffs, double& FitQual, bool& Singular,
                   std::span<double> StdErrs = {}) const;
  // As CalcPolyFit in powers of (x - XCenter); XCenter = 0 on entry means
  // "the mean of x", which is returned.
  bool CalcCenteredPolyFit(uint8_t Order, std::span<double> Coeffs, double& XCenter, double& FitQual,
                           bool& Singular, std::span<double> StdErrs = {}) const;
  void CalcCircleFit(double& Radius, double& CenterX, double& CenterY) const;
  // The points as (observed, estimated) pairs: the ANOVA table of a
  // regression with NumParams parameters.
  void CalcAnovaReg(int32_t NumParams, bool Intercept, int32_t& DFReg, int32_t& DFRes, int32_t& DFTot,
                    double& SSRes, double& SSReg, double& SSTot, double& MSRes, double& MSReg,
                    double& FValue) const;

  void CalcGaussFit(double& A, double& Mu, double& Sigma, double& FitQual) const;
  void CalcReciLinFit(double& k, double& d, double& FitQual) const;
  void CalcHyperbolFit(double& k, double& d, double& FitQual) const;
  void CalcReciHyperbolFit(double& k, double& d, double& FitQual) const;
  void CalcLogFit(double& k, double& d, double& FitQual) const;
  void CalcReciLogFit(double& k, double& d, double& FitQual) const;
  void CalcPowerFit(double& k, double& d, double& FitQual) const;
  void CalcExponentialFit(double& k, double& d, double& FitQual) const;
  void CalcHoerlFit(double& a, double& b, double& c, double& FitQual) const;

  // ---- splines --------------------------------------------------------------------------
  // Interpolating cubic spline at x (beyond the ends the end pieces
  // continue). Needs at least two points, all with distinct x; raises
  // otherwise.
  double CubicSpline(double x);
  // Reinsch's smoothing spline at x; Valid reports whether it could be
  // built (three points with distinct x at least); Deriv gets its slope.
  double SmoothedSpline(double x, double& Deriv, bool& Valid);
  bool Natural1() const { return natural1_; }
  bool NaturalN() const { return naturalN_; }
  double Y1Dash() const { return y1Dash_; }
  double YNDash() const { return yNDash_; }
  double SplineSmoothing() const { return smoothing_; }
  void SetNatural1(bool Value);
  void SetNaturalN(bool Value);
  void SetY1Dash(double Value);
  void SetYNDash(double Value);
  void SetSplineSmoothing(double Value);

  // ---- files ------------------------------------------------------------------------------
  // Writes the points as an ASC file; "" on success, else the error text.
  std::string ExportAsASC(const std::string& FileName, const std::string& Comment, int32_t Precision) const;
  // Reads an ASC file of two columns: 0 on success (the fit then holds
  // exactly the file's rows), the header reader's code, -7 for the fourth
  // flag, 251 for an unreadable row attribute, 250 for a missing or
  // unreadable number (also a row of fewer values or a non-finite one). On
  // any non-zero result the fit is left as it was.
  int32_t ImportASC(const std::string& FileName);

  // The point store (x in column 1, y in column 2; rows beyond NumData are
  // spare capacity).
  const QEL_matrix::TMatrix& Data() const { return *data_; }

 private:
  struct Sums;
  void AddToSums(double x, double y, int sign);
  void Invalidate() { rankValid_ = false; splineValid_ = false; smoothValid_ = false; }
  void ColumnMeanVar(int32_t Col, double& Mean, double& Var) const;
  void RequireNoErrors(const char* Routine, std::initializer_list<TCurveFitError> Bad) const;
  // Straight line v = k u + d through the transformed sums named.
  void FitTransformed(const char* Routine, std::initializer_list<TCurveFitError> Bad, long double Sums::*U,
                      long double Sums::*V, long double Sums::*UU, long double Sums::*VV, long double Sums::*UV,
                      double& k, double& d, double& FitQual) const;
  void BuildSpline();
  void BuildSmoothedSpline();

  std::unique_ptr<QEL_matrix::TMatrix> data_;
  std::unique_ptr<Sums> s_;
  int32_t n_ = 0;
  double minX_, maxX_, minY_, maxY_;
  TCurveFitErrors errors_;
  bool natural1_ = true, naturalN_ = true;
  double y1Dash_ = 0, yNDash_ = 0, smoothing_ = 0.5;
  bool rankValid_ = false;
  int64_t concordant_ = 0, discordant_ = 0, tiedY_ = 0, tiedX_ = 0;
  bool splineValid_ = false, smoothValid_ = false, smoothOk_ = false;
  std::vector<double> sx_, sy_, s2_;       // sorted knots and second derivatives
  std::vector<double> mx_, my_, mc2_;      // smoothing spline knots, values, second derivatives
};

// ---- signal filters ----------------------------------------------------------------------
//
// Smooth or differentiate SourceVec[First..Last] with a window of WindowLen
// (odd) points into DestVec[1..Last-First+1]; the h = WindowLen div 2
// positions at either end repeat the nearest computed value. Windows: the
// averages need at least 3 points, the Savitzky-Golay filters 5 to 25.
// Errors raise EQELMath2Error naming the routine.
void MovingAverageSmooth(const QEL_vector::TVector* SourceVec, int32_t First, int32_t Last,
                         QEL_vector::TVector* DestVec, int32_t WindowLen);
void WeightedAverageSmooth(const QEL_vector::TVector* SourceVec, int32_t First, int32_t Last,
                           QEL_vector::TVector* DestVec, int32_t WindowLen);
void PolynomialSmooth(const QEL_vector::TVector* SourceVec, int32_t First, int32_t Last,
                      QEL_vector::TVector* DestVec, int32_t WindowLen);
void FirstDeriv(const QEL_vector::TVector* SourceVec, int32_t First, int32_t Last, QEL_vector::TVector* DestVec,
                int32_t WindowLen);
void SecondDeriv(const QEL_vector::TVector* SourceVec, int32_t First, int32_t Last, QEL_vector::TVector* DestVec,
                 int32_t WindowLen);

// Savitzky-Golay weights (quadratic/cubic smoothing and second derivative)
// for windows 5, 7, ..., 25: norm, c0, c1, ..., c12 per row.
extern const int32_t GolayPoly[11][14];
extern const int32_t Golay2ndDeriv[11][14];

// Moore-Penrose pseudo-inverse of A (m x n) into PInv (n x m) by the
// singular value decomposition; singular values at or below Threshold
// (0: max(m, n) max(w) 1.2e-16) are dropped. False when the decomposition
// fails (PInv is then n x m of zeros).
bool PseudoInverse(const QEL_matrix::TMatrix* A, QEL_matrix::TMatrix* PInv, double Threshold);

// The singular value decomposition and its back-substitution under the
// names of this module (see math/matrix/svd.h).
bool SingValDecomp(QEL_matrix::TMatrix* A, QEL_matrix::TMatrix* V, QEL_vector::TVector* W);
bool SingValEquSolve(const QEL_matrix::TMatrix* U, const QEL_matrix::TMatrix* V, const QEL_vector::TVector* W,
                     const QEL_vector::TVector* B, QEL_vector::TVector* X, QEL_vector::TVector* Work);

}  // namespace QEL_math2
