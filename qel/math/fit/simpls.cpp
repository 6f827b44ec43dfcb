// SIMPLS partial least squares (see simpls.h).
#include <qel/math/fit/simpls.h>

#include <cmath>
#include <vector>

namespace QEL_math2 {

namespace {

using Cols = std::vector<std::vector<double>>;  // column-major: Cols[c][r]

// Accumulates in long double and rounds once. It runs over a's length, so b must be at least as
// long.
double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  long double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return static_cast<double>(s);
}

// Centres (and optionally scales) each column; returns means and scales.
void Prepare(Cols& c, bool scale, std::vector<double>& mean, std::vector<double>& sd) {
  // Every column has the row count of the first. An empty set of columns gives 0 rows.
  const size_t n = c.empty() ? 0 : c[0].size();
  mean.assign(c.size(), 0);
  sd.assign(c.size(), 1);
  for (size_t j = 0; j < c.size(); ++j) {
    long double s = 0;
    for (double v : c[j]) s += v;
    mean[j] = static_cast<double>(s / n);
    long double q = 0;
    for (double& v : c[j]) {
      v -= mean[j];
      // After this loop the column is centred and q holds its sum of squared deviations.
      q += static_cast<long double>(v) * v;
    }
    if (scale) {
      // Sample standard deviation with divisor n - 1. A constant column keeps scale 1 and stays
      // all zero. Example: column {1, 3} has mean 2 and q = 2, so its scale is sqrt 2 and its
      // values become about ±0.707.
      double d = std::sqrt(static_cast<double>(q / (n - 1)));
      sd[j] = d > 0 ? d : 1;
      for (double& v : c[j]) v /= sd[j];
    }
  }
}

}  // namespace

bool SimPLS(const QEL_matrix::TMatrix* X, const QEL_matrix::TMatrix* Y, int32_t NumComp,
            QEL_statis::TPLSSclMode Scaling, QEL_matrix::TMatrix* Coeffs, QEL_vector::TVector* Intercepts) {
  // Every rejection up to the finiteness checks returns before the outputs are touched.
  if (!X || !Y || !Coeffs || !Intercepts) return false;
  const int32_t n = X->NrOfRows(), p = X->NrOfColumns(), m = Y->NrOfColumns();
  // After centring, X has rank at most n - 1, which is why NumComp is capped there.
  if (n < 2 || Y->NrOfRows() != n || p < 1 || m < 1 || NumComp < 1 || NumComp > std::min(n - 1, p)) return false;
  Cols x(p, std::vector<double>(n)), y(m, std::vector<double>(n));
  // GetVal takes the column first and counts from 1. The copy is column-major and counts from 0.
  for (int32_t r = 1; r <= n; ++r) {
    for (int32_t c = 1; c <= p; ++c) x[c - 1][r - 1] = X->GetVal(c, r);
    for (int32_t c = 1; c <= m; ++c) y[c - 1][r - 1] = Y->GetVal(c, r);
  }
  for (const auto& col : x)
    for (double v : col)
      if (!std::isfinite(v)) return false;
  for (const auto& col : y)
    for (double v : col)
      if (!std::isfinite(v)) return false;
  // Any other mode only centres. sx and sy then stay 1, so the conversion back to original units
  // still holds.
  const bool scale = Scaling == QEL_statis::scmStandardize;
  std::vector<double> mx, sx, my, sy;
  Prepare(x, scale, mx, sx);
  Prepare(y, scale, my, sy);
  // S = X^T Y, p x m, stored S[k][i] for response k.
  Cols S(m, std::vector<double>(p));
  // S[k][i] is the inner product of centred predictor i with centred response k.
  for (int32_t k = 0; k < m; ++k)
    for (int32_t i = 0; i < p; ++i) S[k][i] = Dot(x[i], y[k]);
  // The three grow together, one entry per accepted component. An early break leaves fewer than
  // NumComp.
  Cols R, Q, V;  // weights r (p), y-loadings q (m), orthonormal basis v (p)
  for (int32_t a = 0; a < NumComp; ++a) {
    // Leading right singular direction of S: q maximising |S q|.
    std::vector<double> q(m, 1.0 / std::sqrt(static_cast<double>(m)));
    // With one response q is just 1, so r is S itself and no iteration is needed.
    if (m > 1)
      for (int it = 0; it < 200; ++it) {
        // Power step: Sq = S q, then next = S^T S q normalised, for at most 200 rounds.
        std::vector<double> Sq(p, 0.0), next(m, 0.0);
        for (int32_t k = 0; k < m; ++k)
          for (int32_t i = 0; i < p; ++i) Sq[i] += S[k][i] * q[k];
        for (int32_t k = 0; k < m; ++k) next[k] = Dot(S[k], Sq);
        double len = std::sqrt(Dot(next, next));
        // S has been deflated to zero, so q keeps its last value.
        if (len == 0) break;
        for (double& v : next) v /= len;
        double change = 0;
        for (int32_t k = 0; k < m; ++k) change += std::fabs(next[k] - q[k]);
        q = next;
        // Stops once the summed absolute change of q falls below 1e-15.
        if (change < 1e-15) break;
      }
    std::vector<double> r(p, 0.0);
    for (int32_t k = 0; k < m; ++k)
      for (int32_t i = 0; i < p; ++i) r[i] += S[k][i] * q[k];
    std::vector<double> t(n, 0.0);
    for (int32_t i = 0; i < p; ++i)
      for (int32_t j = 0; j < n; ++j) t[j] += x[i][j] * r[i];
    double nt = std::sqrt(Dot(t, t));
    if (nt == 0) break;  // X is exhausted: fewer components than asked
    for (double& v : t) v /= nt;
    // r is divided by the same norm as t, so t = X r still holds with t of unit length.
    for (double& v : r) v /= nt;
    std::vector<double> pl(p), ql(m);
    // x-loadings pl = X^T t and y-loadings ql = Y^T t.
    for (int32_t i = 0; i < p; ++i) pl[i] = Dot(x[i], t);
    for (int32_t k = 0; k < m; ++k) ql[k] = Dot(y[k], t);
    // A single Gram-Schmidt pass makes v orthogonal to the earlier basis vectors.
    std::vector<double> v = pl;
    for (const auto& w : V) {
      double c = Dot(w, pl);
      for (int32_t i = 0; i < p; ++i) v[i] -= c * w[i];
    }
    double nv = std::sqrt(Dot(v, v));
    // pl lies in the span of the earlier loadings, so no new direction remains.
    if (nv == 0) break;
    for (double& e : v) e /= nv;
    // Deflation S <- S - v v^T S removes the new direction from each response's column.
    for (int32_t k = 0; k < m; ++k) {
      double c = Dot(v, S[k]);
      for (int32_t i = 0; i < p; ++i) S[k][i] -= c * v[i];
    }
    // Pushed only after both checks pass, so R, Q and V always have equal length.
    R.push_back(r);
    Q.push_back(ql);
    V.push_back(v);
  }
  // B = R Q^T in the prepared units, back to the original ones.
  Coeffs->Resize(m, p);
  if (!Intercepts->Resize(m)) return false;
  // For each response, b_i = sum_a R[a][i] Q[a][k], rescaled by sy/sx. The intercept makes the fit
  // pass through the means. Example: b = 2, mx = 3 and my = 10 give intercept 4.
  for (int32_t k = 0; k < m; ++k) {
    double icpt = my[k];
    for (int32_t i = 0; i < p; ++i) {
      double b = 0;
      for (size_t a = 0; a < R.size(); ++a) b += R[a][i] * Q[a][k];
      b *= sy[k] / sx[i];
      // Predictor i's row starts at i * Stride() in the buffer, and k is the response column.
      Coeffs->Data()[i * Coeffs->Stride() + k] = b;
      icpt -= b * mx[i];
    }
    Intercepts->Data()[k] = icpt;
  }
  Coeffs->Changed();
  Intercepts->Changed();
  return true;
}

}  // namespace QEL_math2
