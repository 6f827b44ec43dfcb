// Multivariate analysis of data held in a TMatrix whose rows are objects and
// whose columns are variables: covariance and correlation matrices,
// principal components, nearest neighbours and estimates from them, the
// reduction of a data set to a few centres, k-means and Gaussian kernels.
// Agglomerative clustering is in cluster.h, the eigen decomposition behind
// the principal components in eigen.h, the correlation of two image regions
// in imgcorr.h.
//
// Long computations report through the process-wide hooks (ProcStat and
// MathFeedBackProc, see qelbase/hooks.h); the abortable ones clear
// AbortMathProc when they start and return false once it is set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/multivar/eigen.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>

namespace QEL_math2 {

using QEL_qelbase::EQELMath2Error;

enum TClusterMethod : uint8_t { cmSingleLink, cmCompleteLink, cmWard, cmAvgLink, cmFlexLink, cmUpgma };
inline constexpr std::array<const char*, 6> ClusterMethodID = {
    "single linkage", "complete linkage", "Ward's method", "average linkage", "flexible strategy",
    "unweighted pair group"};

enum TKnnWMode : uint8_t { kwmGauss, kwmAverage, kwmMedian, kwmLinear };
enum TImgCompareMode : uint8_t { icmRed, icmBlue, icmGreen, icmHue, icmLightness, icmSaturation, icmGrayValues };

// Tokens of formula evaluators built on this module; nothing here consumes
// them.
enum TOperator : uint8_t {
  opNone, opNumber, opListElem, opAdd, opSubtract, opMultiply, opDivide, opMod, opPower, opGT, opGE, opLT,
  opLE, opEQ, opNE, opOpenParanth, opClosedParanth, opMinusSign, opPlusSign, opSine, opCosine, opTangens,
  opArcSin, opArcCos, opArcTan, opAbs, opSign, opSqrt, opSqr, opRound, opNDInt, opNDQuant, opNDDens, opSum,
  opMean, opVar, opPi, opTrue, opFalse, opExp, opLn, opLg, opGauss, opRand, opFrac, opInt, opAnd, opNot,
  opOr, opXor
};

// ---- Covariance and principal components ---------------------------------
//
// CalcCovar: the p x p association matrix of the variables LowCol..HighCol
// over the observations LowRow..HighRow (n of them; each range clamped to
// the data and put in order), stored into the top left p x p of CovMat
// (which is not resized):
//   Mode 0  sum(x y) / (n - 1)                  (moments about 0)
//   Mode 1  covariance, divisor n - 1
//   Mode 2  correlation (a zero-spread product replaced by 1e-38; diagonal 1)
//   Mode 3  squared correlation
//   Mode 4  sum((x - y)^2) / (n - 1)
//   other   0
// Means are taken first and the products summed about them in extended
// precision, so large offsets cost no accuracy. False when CovMat is
// smaller than p x p, when there are fewer than two observations (the
// divisor would be 0; CovMat then stays as it was), or when aborted.
bool CalcCovar(const QEL_matrix::TMatrix& DataMat, QEL_matrix::TMatrix& CovMat, int32_t LowCol, int32_t HighCol,
               int32_t LowRow, int32_t HighRow, int32_t Mode);

// CalcPrincComp: the association matrix of CalcCovar (same ranges and mode)
// decomposed by CalcEigVec; the results are read with GetEigenResult
// (eigenvalue k: Idx 0; loading i of component k: Idx i). With Normalize
// the eigenvalues are divided by the sum of their absolute values, giving
// the fraction of the total variance each explains. The pairs are then
// sorted by descending eigenvalue by selection among the positive ones
// (the first of equal values first); eigenvalues that are not positive stay
// behind in their order. False when either step fails.
bool CalcPrincComp(const QEL_matrix::TMatrix& DataMat, int32_t LowCol, int32_t HighCol, int32_t LowRow,
                   int32_t HighRow, int32_t Mode, bool Normalize = true);

// ---- Nearest neighbours -----------------------------------------------------
//
// MeanDistanceKNN: for each row r in First..Last (clamped to the rows, put in
// order) the mean Euclidean distance to its K nearest other rows of that
// range (K clamped to 1..50 and to the number of other rows). The row
// itself is not its own neighbour. Stored in MeanDists[r], which is not
// resized. O(m^2 d) for m rows of d columns.
void MeanDistanceKNN(const QEL_matrix::TMatrix& DataMat, int32_t K, int32_t First, int32_t Last,
                     QEL_vector::TVector& MeanDists);

// The distance of row Row to the query, for FindNearestNeighbors.
using TKnnDistFunc = double (*)(int32_t Row);

// FindNearestNeighbors: the K nearest rows among First..Last to Query
// (Euclidean over the first Query.NrOfElem columns), or by DistFunc when
// given. K is limited to 100 and to the number of rows; Neighbors(1, k) =
// row (as a double), Neighbors(2, k) = distance, ascending; the first of
// equal distances comes first. Neighbors is not resized; nothing is written
// when K < 1.
void FindNearestNeighbors(int32_t K, const QEL_matrix::TMatrix& DataMat, int32_t First, int32_t Last,
                          const QEL_vector::TVector& Query, QEL_matrix::TMatrix& Neighbors,
                          TKnnDistFunc DistFunc = nullptr);

// EstimateByKNN: the response at Query estimated from the K nearest rows of
// DataMat (K limited to the rows). MeanDist = mean neighbour distance; the
// scale s is MeanDist, or 0.001 when that is 0. kwmGauss weighs by
// exp(-(d Kappa / s)^2), kwmAverage takes the plain mean, kwmMedian the
// median, kwmLinear weighs by 1 - d / s / Kappa where that is positive
// (Estimate 0 when no weight is).
void EstimateByKNN(const QEL_matrix::TMatrix& DataMat, const QEL_vector::TVector& Response, int32_t K,
                   TKnnWMode WeightMode, double Kappa, const QEL_vector::TVector& Query, double& Estimate,
                   double& MeanDist);

// ---- Kernels ------------------------------------------------------------------
//
// exp(-min(20, sum (Vec1[i] - Vec2[i])^2 / Sigma^2)), i over the elements of
// Vec2; the Mat form takes row Row of Mat, i over its columns.
double CalcGaussKernel(const QEL_vector::TVector& Vec1, const QEL_vector::TVector& Vec2, double Sigma);
double CalcGaussKernelMat(const QEL_vector::TVector& Vec, const QEL_matrix::TMatrix& Mat, int32_t Row,
                          double Sigma);

// ---- Centres and k-means ---------------------------------------------------------
//
// FindCenters: reduces the rows LowRow..HighRow to NumCenters centres by
// repeatedly merging the closest pair (squared Euclidean distance below
// 1e10; the first pair found wins) into its weighted mean. Works on a copy:
// DataMat is never changed and nothing is written to disk. Centers(c, k)
// receives column c of centre k for the columns Centers has (not resized);
// MeanDist is the mean distance of each centre to its nearest other centre
// (0 with a single centre). O(m^3) for m rows; meant for a few hundred.
void FindCenters(const QEL_matrix::TMatrix& DataMat, int32_t LowRow, int32_t HighRow, int32_t NumCenters,
                 QEL_matrix::TMatrix& Centers, double& MeanDist);

// kMeansClustering: Lloyd's iteration from the first NumClusters rows as
// starting centres. Centers is resized to the size of the data matrix when
// it differs (centre k in row k, the rows beyond NumClusters 0) and ClassIx
// to the rows of the data. Each pass assigns every object to its nearest
// centre (squared Euclidean, first of equal) and recomputes the centres as
// the means of their objects (a centre without objects becomes 0); the
// first pass without a change ends it. The assignments start empty, not
// from what ClassIx held, so the first pass always computes the means.
// Raises "kMeansClustering: number of clusters is greater than number of
// objects" and, after 1001 passes, "kMeansClustering: max. number of
// iterations exceeded". The two unused arguments are kept for callers.
void kMeansClustering(const QEL_matrix::TMatrix& DataMat, int32_t Unused1, int32_t Unused2, int32_t NumClusters,
                      QEL_matrix::TMatrix& Centers, QEL_vector::TIntVector& ClassIx);

}  // namespace QEL_math2
