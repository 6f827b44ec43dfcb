// Smoothing and differentiating filters of sampled signals, the
// pseudo-inverse and the decomposition under this module's names.
#include <qel/math/fit/curvefit.h>

#include <algorithm>
#include <cmath>

#include <qel/base/qelbase/errors.h>
#include <qel/math/matrix/svd.h>

namespace QEL_math2 {

using QEL_matrix::TMatrix;
using QEL_vector::TVector;

// Savitzky and Golay's convolution weights (with the corrections of
// Steinier, Termonia and Deltour to the original tables).
const int32_t GolayPoly[11][14] = {
    {35, 17, 12, -3},
    {21, 7, 6, 3, -2},
    {231, 59, 54, 39, 14, -21},
    {429, 89, 84, 69, 44, 9, -36},
    {143, 25, 24, 21, 16, 9, 0, -11},
    {1105, 167, 162, 147, 122, 87, 42, -13, -78},
    {323, 43, 42, 39, 34, 27, 18, 7, -6, -21},
    {2261, 269, 264, 249, 224, 189, 144, 89, 24, -51, -136},
    {3059, 329, 324, 309, 284, 249, 204, 149, 84, 9, -76, -171},
    {805, 79, 78, 75, 70, 63, 54, 43, 30, 15, -2, -21, -42},
    {5175, 467, 462, 447, 422, 387, 342, 287, 222, 147, 62, -33, -138, -253},
};
// Laid out like GolayPoly and used the same way by Filter. Row h - 2 serves half-width h: entry 0
// is the divisor, entry 1 the centre weight, and entry i + 1 the weight shared by offsets +i and
// -i.
const int32_t Golay2ndDeriv[11][14] = {
    {7, -2, -1, 2},
    {42, -4, -3, 0, 5},
    {462, -20, -17, -8, 7, 28},
    {429, -10, -9, -6, -1, 6, 15},
    {1001, -14, -13, -10, -5, 2, 11, 22},
    {6188, -56, -53, -44, -29, -8, 19, 52, 91},
    {3876, -24, -23, -20, -15, -8, 1, 12, 25, 40},
    {6783, -30, -29, -26, -21, -14, -5, 6, 19, 34, 51},
    {33649, -110, -107, -98, -83, -62, -35, -2, 37, 82, 133, 190},
    {17710, -44, -43, -40, -35, -28, -19, -8, 5, 20, 37, 56, 77},
    {26910, -52, -51, -48, -43, -36, -27, -16, -3, 12, 29, 48, 69, 92},
};

namespace {

// Selects the weights Filter applies: a plain or triangular average, one of the two Golay tables,
// or the least-squares slope.
enum class Kind { Moving, Weighted, Golay, Golay2, Deriv1 };

void Filter(const char* routine, Kind kind, const TVector* Src, int32_t First, int32_t Last, TVector* Dest,
            int32_t W) {
  auto fail = [&](const char* text) { throw EQELMath2Error(QEL_qelbase::RoutineMessage(routine, text)); };
  if (!Src || !Dest) fail("either SourceVec or DestVec is undefined");
  const int32_t N = Src->NrOfElem();
  // First and Last are clamped into 1..N and swapped if reversed, so an out-of-range request
  // shrinks the range instead of throwing.
  auto clampIx = [&](int32_t v) { return v <= 0 ? 1 : (v > N ? N : v); };
  First = clampIx(First);
  Last = clampIx(Last);
  if (Last < First) std::swap(First, Last);
  const bool average = kind == Kind::Moving || kind == Kind::Weighted;
  // Requires Last - First >= W; for example, range 5..8 with W = 5 gives 3 and throws.
  if (Last - First < W)
    fail(average ? "specified range for smoothing is smaller than the length of the smoothing windows"
                 : kind == Kind::Deriv1 ? "specified range for calculation is smaller than the length of the polynomial"
                                        : "specified range for smoothing is smaller than the length of the polynomial");
  // The averages accept any odd W of 3 or more. The Golay kinds accept only 5..25, matching the 11
  // table rows for h = 2..12.
  if (average ? W <= 2 : (W < 5 || W > 25))
    fail(average ? "length of smoothing window is out of range" : "length of polynomial is out of range");
  if (W % 2 == 0) fail(average ? "length of smoothing window must be odd" : "length of polynomial must be odd");
  const int32_t h = W / 2;
  // Offsetting the pointer makes x[d] read source element d.
  const double* x = Src->Data() - 1;  // 1-based view
  double* out = Dest->Data();
  const int32_t nOut = Dest->NrOfElem();
  // Output is indexed relative to First, so source centre d goes to position d - First + 1. put
  // drops positions past Dest's length, and get reads them as 0.
  auto put = [&](int32_t ix, double v) {
    if (ix >= 1 && ix <= nOut) out[ix - 1] = v;
  };
  auto get = [&](int32_t ix) { return ix >= 1 && ix <= nOut ? out[ix - 1] : 0.0; };
  const int32_t* row = kind == Kind::Golay ? GolayPoly[h - 2] : kind == Kind::Golay2 ? Golay2ndDeriv[h - 2] : nullptr;
  // Only centres with a full window, First + h .. Last - h, are computed.
  for (int32_t d = First + h; d <= Last - h; ++d) {
    long double v = 0;
    switch (kind) {
      case Kind::Moving:
        v = x[d];
        for (int32_t i = 1; i <= h; ++i) v += x[d + i] + x[d - i];
        v /= W;
        break;
      case Kind::Weighted:
        for (int32_t i = -h; i <= h; ++i) v += (h + 1 - std::abs(i)) * x[d + i];
        // The weights h + 1 - |i| sum to (h + 1)^2 = (W + 1)^2 / 4; for W = 3 they are 1, 2, 1
        // over 4.
        v = v * 4 / ((W + 1.0) * (W + 1.0));
        break;
      case Kind::Golay:
      case Kind::Golay2:
        v = static_cast<long double>(row[1]) * x[d];
        // The table stores one weight per distance, so each symmetric pair is summed before
        // weighting. The sums are kept in long double.
        for (int32_t i = 1; i <= h; ++i) v += row[i + 1] * (static_cast<long double>(x[d + i]) + x[d - i]);
        v /= row[0];
        break;
      case Kind::Deriv1:
        for (int32_t i = -h; i <= h; ++i) v += i * static_cast<long double>(x[d + i]);
        // The sum of i^2 for i = -h..h is h(h+1)(2h+1)/3, so the result is the least-squares slope
        // per sample. For h = 2 the divisor is 10.
        v /= h * (h + 1.0) * (2 * h + 1) / 3;
        break;
    }
    put(d - First + 1, static_cast<double>(v));
  }
  // The h positions at each end copy the nearest computed value. For example, First 1, Last 40 and
  // W = 5 compute positions 3..38, copy 3 into 1..2 and copy 38 into 39..40.
  const double head = get(h + 1), tail = get(Last - First - h + 1);
  for (int32_t i = 1; i <= h; ++i) put(i, head);
  for (int32_t i = Last - First - h + 2; i <= Last - First + 1; ++i) put(i, tail);
  Dest->Changed();
}

}  // namespace

void MovingAverageSmooth(const TVector* SourceVec, int32_t First, int32_t Last, TVector* DestVec, int32_t WindowLen) {
  Filter("MovingAverageSmooth", Kind::Moving, SourceVec, First, Last, DestVec, WindowLen);
}
void WeightedAverageSmooth(const TVector* SourceVec, int32_t First, int32_t Last, TVector* DestVec,
                           int32_t WindowLen) {
  Filter("WeightedAverageSmooth", Kind::Weighted, SourceVec, First, Last, DestVec, WindowLen);
}
void PolynomialSmooth(const TVector* SourceVec, int32_t First, int32_t Last, TVector* DestVec, int32_t WindowLen) {
  Filter("PolynomialSmooth", Kind::Golay, SourceVec, First, Last, DestVec, WindowLen);
}
void FirstDeriv(const TVector* SourceVec, int32_t First, int32_t Last, TVector* DestVec, int32_t WindowLen) {
  Filter("FirstDeriv", Kind::Deriv1, SourceVec, First, Last, DestVec, WindowLen);
}
void SecondDeriv(const TVector* SourceVec, int32_t First, int32_t Last, TVector* DestVec, int32_t WindowLen) {
  Filter("SecondDeriv", Kind::Golay2, SourceVec, First, Last, DestVec, WindowLen);
}

// Returns false on a null argument or a failed decomposition. PInv is sized n rows by m columns
// and zeroed first, so it holds zeros after such a failure.
bool PseudoInverse(const TMatrix* A, TMatrix* PInv, double Threshold) {
  if (!A || !PInv) return false;
  const int32_t m = A->NrOfRows(), n = A->NrOfColumns();
  TMatrix U, V;
  TVector W;
  U.Resize(n, m);
  for (int32_t r = 1; r <= m; ++r)
    for (int32_t c = 1; c <= n; ++c) U.Data()[(r - 1) * U.Stride() + (c - 1)] = A->GetVal(c, r);
  PInv->Resize(m, n);
  PInv->Fill(0);
  if (!QEL_matrix::SingularValueDecomposition(&U, &V, &W)) return false;
  double wmax = 0;
  for (int32_t k = 1; k <= n; ++k) wmax = std::max(wmax, std::fabs(W.GetVal(k)));
  // Threshold 0 selects max(m, n) * largest |w| * 1.2e-16. Singular values at or below the
  // threshold get inverse 0.
  if (Threshold == 0) Threshold = std::max(m, n) * wmax * 1.2E-16;
  std::vector<double> inv(n);
  for (int32_t k = 1; k <= n; ++k) inv[k - 1] = std::fabs(W.GetVal(k)) > Threshold ? 1 / W.GetVal(k) : 0;
  double* p = PInv->Data();
  const std::ptrdiff_t st = PInv->Stride();
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= m; ++i) {
      long double s = 0;
      // P(j, i) is the sum over k of V(j,k) / w_k * U(i,k), that is V diag(1/w) U^T.
      for (int32_t k = 1; k <= n; ++k) s += V.GetVal(k, j) * inv[k - 1] * U.GetVal(k, i);
      p[(j - 1) * st + (i - 1)] = static_cast<double>(s);
    }
  PInv->Changed();
  return true;
}

// Forwards to the matrix library's decomposition under this module's name.
bool SingValDecomp(TMatrix* A, TMatrix* V, TVector* W) { return QEL_matrix::SingularValueDecomposition(A, V, W); }

bool SingValEquSolve(const TMatrix* U, const TMatrix* V, const TVector* W, const TVector* B, TVector* X,
                     TVector* Work) {
  // Passes the same arguments to SVDBackSubstitution, which takes Work before X and B.
  return QEL_matrix::SVDBackSubstitution(U, V, W, Work, X, B);
}

}  // namespace QEL_math2
