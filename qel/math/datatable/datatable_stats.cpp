// The statistics of TDataTable over its numeric (and marked) cells.
#include <algorithm>
#include <cmath>
#include <new>
#include <set>

#include <qel/base/qelbase/hooks.h>
#include <qel/base/univconst/univconst.h>
#include <qel/math/datatable/datatable.h>
#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_kernels.h>

namespace QEL_datatable {

namespace {

// Starting bounds for Extremes; an empty selection leaves them crossed, with the minimum above the
// maximum.
constexpr double kMaxDouble = static_cast<double>(QEL_univconst::uc_MaxDouble);

// Keeps a running count, sum and sum of squares in long double, so one pass over the data is
// enough.
struct TMoments {
  int32_t n = 0;
  long double s = 0, q = 0;
  void Add(double x) {
    ++n;
    s += x;
    q += static_cast<long double>(x) * x;
  }
  double Mean() const { return n > 0 ? static_cast<double>(s / n) : 0; }
  // Sample variance; 0 below two values (one value has no spread to estimate).
  double Variance() const {
    if (n < 2) return 0;
    // One-pass formula: for 1, 2, 3, s is 6 and q is 14, so (14 - 36/3) / 2 = 1. Rounding can make
    // the result slightly negative, which is returned as 0.
    const long double v = (q - s * s / n) / (n - 1);
    return v > 0 ? static_cast<double>(v) : 0;
  }
};

}  // namespace

// Clamps the range to the table, then returns the stored values of the cells that pass test,
// column by column and top to bottom within each column.
template <typename Test>
std::vector<double> TDataTable::Collect(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                        Test test) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  std::vector<double> out;
  for (int32_t c = LowCol; c <= HighCol; ++c)
    for (int32_t r = LowRow; r <= HighRow; ++r)
      if (test(c, r)) out.push_back(Value(c, r));
  return out;
}

// The lambdas capture this, and QEL_MARK_TEST also captures Mask, so they only work inside a
// member that has a parameter named Mask.
#define QEL_NUM_TEST [this](int32_t c, int32_t r) { return IsNumCell(c, r); }
#define QEL_MARK_TEST [this, Mask](int32_t c, int32_t r) { return IsMarked(c, r, Mask); }

namespace {
// Counts the cells instead of collecting them, so no vector is built.
template <typename Test>
int32_t CountIn(const TDataTable& t, int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, Test test) {
  t.MakeValidColRange(LowCol, HighCol);
  t.MakeValidRowRange(LowRow, HighRow);
  int32_t n = 0;
  for (int32_t c = LowCol; c <= HighCol; ++c)
    for (int32_t r = LowRow; r <= HighRow; ++r) n += test(c, r) ? 1 : 0;
  return n;
}
}  // namespace

int32_t TDataTable::CountNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const {
  return CountIn(*this, LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST);
}
int32_t TDataTable::CountValidCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const {
  // Valid means neither of the two low state bits is set.
  return CountIn(*this, LowCol, LowRow, HighCol, HighRow, [this](int32_t c, int32_t r) { return (State(c, r) & 3) == 0; });
}
int32_t TDataTable::CountEmptyCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const {
  return CountIn(*this, LowCol, LowRow, HighCol, HighRow, [this](int32_t c, int32_t r) { return (State(c, r) & csEmpty) != 0; });
}
int32_t TDataTable::CountImputedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow) const {
  return CountIn(*this, LowCol, LowRow, HighCol, HighRow,
                 [this](int32_t c, int32_t r) { return (State(c, r) & csImputed) != 0; });
}

// NumData receives the number of numeric cells; the sum is accumulated in long double.
double TDataTable::SumOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                 int32_t& NumData) const {
  TMoments m;
  for (double x : Collect(LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST)) m.Add(x);
  NumData = m.n;
  return static_cast<double>(m.s);
}

double TDataTable::SumOfMarkedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, uint8_t Mask,
                                    int32_t& NumData) const {
  TMoments m;
  for (double x : Collect(LowCol, LowRow, HighCol, HighRow, QEL_MARK_TEST)) m.Add(x);
  NumData = m.n;
  return static_cast<double>(m.s);
}

// Returns the count. With fewer than two cells the variance is 0, and with none the mean is 0 as
// well.
int32_t TDataTable::MeanVarOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, double& Mean,
                                      double& Variance) const {
  TMoments m;
  for (double x : Collect(LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST)) m.Add(x);
  Mean = m.Mean();
  Variance = m.Variance();
  return m.n;
}

int32_t TDataTable::MeanVarOfMarkedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                         uint8_t Mask, double& Mean, double& Variance) const {
  TMoments m;
  for (double x : Collect(LowCol, LowRow, HighCol, HighRow, QEL_MARK_TEST)) m.Add(x);
  Mean = m.Mean();
  Variance = m.Variance();
  return m.n;
}

namespace {
// Returns the count; with no values, MinVal stays at kMaxDouble and MaxVal at -kMaxDouble.
int32_t Extremes(const std::vector<double>& v, double& MinVal, double& MaxVal) {
  MinVal = kMaxDouble;
  MaxVal = -kMaxDouble;
  for (double x : v) {
    MinVal = std::min(MinVal, x);
    MaxVal = std::max(MaxVal, x);
  }
  return static_cast<int32_t>(v.size());
}
}  // namespace

int32_t TDataTable::MinMaxOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, double& MinVal,
                                     double& MaxVal) const {
  return Extremes(Collect(LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST), MinVal, MaxVal);
}

int32_t TDataTable::MinMaxOfMarkedCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                        uint8_t Mask, double& MinVal, double& MaxVal) const {
  return Extremes(Collect(LowCol, LowRow, HighCol, HighRow,
                          [this, Mask](int32_t c, int32_t r) {
                            // Marked here means valid and sharing a bit with Mask from bit 2 up;
                            // the low two bits of Mask are ignored.
                            return (State(c, r) & 3) == 0 && ((State(c, r) >> 2) & (Mask >> 2)) != 0;
                          }),
                  MinVal, MaxVal);
}

int32_t TDataTable::MinMaxOfValidCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                       double& MinVal, double& MaxVal) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  std::vector<double> v;
  for (int32_t c = LowCol; c <= HighCol; ++c)
    for (int32_t r = LowRow; r <= HighRow; ++r)
      if ((State(c, r) & 3) == 0) v.push_back(IsCategorial(c) ? std::nearbyint(Value(c, r)) : Value(c, r));
  return Extremes(v, MinVal, MaxVal);
}

// Computed as exp of the mean log in long double, which avoids overflowing a product: 2 and 8 give
// exp(ln 16 / 2) = 4. A zero makes the result 0, but any negative value still throws, even after a
// zero.
double TDataTable::GeometricMeanOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                           int32_t& NumData) const {
  const std::vector<double> v = Collect(LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST);
  NumData = static_cast<int32_t>(v.size());
  long double logs = 0;
  bool zero = false;
  for (double x : v) {
    if (x < 0) throw QEL_qelbase::EQELMatrixError(ComponentError("negative argument passed to GeometricMean"));
    if (x == 0) zero = true;
    else logs += std::log(static_cast<long double>(x));
  }
  if (v.empty() || zero) return 0;
  return static_cast<double>(std::exp(logs / static_cast<long double>(v.size())));
}

// n divided by the sum of reciprocals: 1 and 2 give 2 / 1.5, about 1.333. Any value at or below
// zero throws before a result is formed.
double TDataTable::HarmonicMeanOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow,
                                          int32_t& NumData) const {
  const std::vector<double> v = Collect(LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST);
  NumData = static_cast<int32_t>(v.size());
  long double inv = 0;
  for (double x : v) {
    if (x <= 0)
      throw QEL_qelbase::EQELMatrixError(ComponentError("negative or zero argument passed to HarmonicMean"));
    inv += 1.0L / x;
  }
  return v.empty() ? 0 : static_cast<double>(static_cast<long double>(v.size()) / inv);
}

// A memory failure while collecting is rethrown as a table error. An empty selection gives three
// zeros, and every path that returns gives true.
bool TDataTable::QuartilesOfNumCells(int32_t LowCol, int32_t LowRow, int32_t HighCol, int32_t HighRow, double& Q1,
                                     double& Median, double& Q3, int32_t& NumData) const {
  std::vector<double> v;
  try {
    v = Collect(LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST);
  } catch (const std::bad_alloc&) {
    throw EQELDataTableError(ComponentError(QEL_qelbase::kNotEnoughMemory));
  }
  NumData = static_cast<int32_t>(v.size());
  if (v.empty()) {
    Q1 = Median = Q3 = 0;
    return true;
  }
  std::sort(v.begin(), v.end());
  // Ranks use (n+1)p: for three sorted values, Q1, the median and Q3 sit at ranks 1, 2 and 3.
  const long double n1 = static_cast<long double>(v.size()) + 1;
  Q1 = QEL_vector::detail::QuantileAtRank(v, n1 * 0.25L);
  Median = QEL_vector::detail::QuantileAtRank(v, n1 * 0.5L);
  Q3 = QEL_vector::detail::QuantileAtRank(v, n1 * 0.75L);
  return true;
}

namespace {
// Takes v by value because it sorts it. A NaN percent counts as 0 and other values are clamped to
// 0..100; the rank is Percent*(n+1)/100, so 50 percent of four values asks for rank 2.5.
double PercentileOf(std::vector<double> v, double Percent) {
  if (v.empty()) return 0;
  Percent = std::isnan(Percent) ? 0 : std::clamp(Percent, 0.0, 100.0);
  std::sort(v.begin(), v.end());
  return QEL_vector::detail::QuantileAtRank(v, static_cast<long double>(Percent) * (v.size() + 1) / 100);
}
}  // namespace

// Collects the same cells as the quartiles, but a memory failure here becomes a matrix error.
double TDataTable::PercentileOfNumCells(double Percent, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                                        int32_t HighRow, int32_t& NumData) const {
  std::vector<double> v;
  try {
    v = Collect(LowCol, LowRow, HighCol, HighRow, QEL_NUM_TEST);
  } catch (const std::bad_alloc&) {
    throw QEL_qelbase::EQELMatrixError(ComponentError(QEL_qelbase::kNotEnoughMemory));
  }
  NumData = static_cast<int32_t>(v.size());
  return PercentileOf(std::move(v), Percent);
}

double TDataTable::PercentileOfMarkedCells(double Percent, int32_t LowCol, int32_t LowRow, int32_t HighCol,
                                           int32_t HighRow, uint8_t Mask, int32_t& NumData) const {
  std::vector<double> v;
  try {
    v = Collect(LowCol, LowRow, HighCol, HighRow, QEL_MARK_TEST);
  } catch (const std::bad_alloc&) {
    throw QEL_qelbase::EQELMatrixError(ComponentError(QEL_qelbase::kNotEnoughMemory));
  }
  NumData = static_cast<int32_t>(v.size());
  return PercentileOf(std::move(v), Percent);
}

// Starts from stNominal and keeps the largest Scale in enum order; FindLowestMLevel mirrors this,
// starting from stRatio.
TMScaleType TDataTable::FindHighestMLevel(int32_t LowCol, int32_t HighCol) const {
  MakeValidColRange(LowCol, HighCol);
  TMScaleType level = stNominal;
  for (int32_t c = LowCol; c <= HighCol; ++c) level = std::max(level, descriptors_[static_cast<size_t>(c - 1)].Scale);
  return level;
}

TMScaleType TDataTable::FindLowestMLevel(int32_t LowCol, int32_t HighCol) const {
  MakeValidColRange(LowCol, HighCol);
  TMScaleType level = stRatio;
  for (int32_t c = LowCol; c <= HighCol; ++c) level = std::min(level, descriptors_[static_cast<size_t>(c - 1)].Scale);
  return level;
}

// Counts distinct attribute values: 0, 0, 3 gives 2 levels.
int32_t TDataTable::RowAttribLevels() const {
  return static_cast<int32_t>(std::set<uint8_t>(row_attr_.begin(), row_attr_.end()).size());
}

int32_t TDataTable::ColAttribLevels() const {
  return static_cast<int32_t>(std::set<uint8_t>(col_attr_.begin(), col_attr_.end()).size());
}

// Reads the stored value of every row, whatever its state, and succeeds only when exactly two
// distinct values occur. 1, 2, 1, 2 gives true with 1 and 2; a constant column gives false with
// Value2 left at 0.
bool TDataTable::CheckDichotomousColumn(int32_t Col, double& Value1, double& Value2) const {
  Value1 = Value2 = 0;
  if (nrows_ < 2 || !ColOK(Col)) return false;
  Value1 = Value(Col, 1);
  bool second = false;
  for (int32_t r = 2; r <= nrows_; ++r) {
    const double x = Value(Col, r);
    if (x == Value1) continue;
    if (!second) {
      Value2 = x;
      second = true;
    } else if (x != Value2) {
      return false;
    }
  }
  return second;
}

// Fills the upper-left p x p block of CovMat for columns LowCol..HighCol. Mode 0 sums raw products
// and Mode 1 centered products, both divided by n-1. Mode 2 gives the correlation and Mode 3 its
// square, with the diagonal forced to 1. Mode 4 sums squared differences over n-1. Each pair of
// columns uses only the rows where both cells are valid.
bool TDataTable::CalcCovar(QEL_matrix::TMatrix* CovMat, int32_t LowCol, int32_t HighCol, int32_t LowRow,
                           int32_t HighRow, int32_t Mode) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const int32_t p = HighCol - LowCol + 1;
  // A missing or too small matrix returns false before anything is written.
  if (CovMat == nullptr || CovMat->NrOfColumns() < p || CovMat->NrOfRows() < p) return false;
  QEL_qelbase::AbortMathProc = false;
  std::vector<double> means(static_cast<size_t>(p), 0);
  // Column means are needed only by Mode 1, but they are computed for every positive Mode.
  if (Mode > 0)
    for (int32_t i = 0; i < p; ++i) {
      double var;
      MeanVarOfNumCells(LowCol + i, LowRow, LowCol + i, HighRow, means[static_cast<size_t>(i)], var);
    }
  // AbortMathProc is checked around each per-column progress report; once it is set, the loop
  // stops and the call returns false.
  for (int32_t i = 1; i <= p && !QEL_qelbase::AbortMathProc; ++i) {
    QEL_qelbase::ReportProgress();
    if (QEL_qelbase::AbortMathProc) break;
    const int32_t ci = LowCol + i - 1;
    for (int32_t j = 1; j <= i; ++j) {
      const int32_t cj = LowCol + j - 1;
      const long double mi = means[static_cast<size_t>(i - 1)], mj = means[static_cast<size_t>(j - 1)];
      long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, acc = 0;
      int32_t n = 0;
      for (int32_t r = LowRow; r <= HighRow; ++r) {
        if ((State(ci, r) & 3) != 0 || (State(cj, r) & 3) != 0) continue;
        const long double x = Value(ci, r), y = Value(cj, r);
        ++n;
        switch (Mode) {
          case 0: acc += x * y; break;
          case 1: acc += (x - mi) * (y - mj); break;
          case 2: case 3: sx += x; sy += y; sxx += x * x; syy += y * y; sxy += x * y; break;
          case 4: acc += (x - y) * (x - y); break;
          default: break;
        }
      }
      long double result = 0;
      if (Mode == 0 || Mode == 1 || Mode == 4) {
        result = n >= 2 ? acc / (n - 1) : 0;
      } else if (Mode == 2 || Mode == 3) {
        const long double lx = sxx - sx * sx / n, ly = syy - sy * sy / n;
        // A correlation needs more than two pairs and non-zero spread in both columns; otherwise
        // it stays 0.
        if (n > 2 && sxx > 0 && syy > 0 && lx != 0 && ly != 0) result = (sxy - sx * sy / n) / std::sqrt(std::fabs(lx * ly));
        if (Mode == 3) result *= result;
        if (i == j) result = 1.0L;
      }
      // Each result is written to both (i,j) and (j,i) through Stride, so only the lower triangle
      // needs computing.
      CovMat->Data()[static_cast<size_t>(j - 1) * static_cast<size_t>(CovMat->Stride()) + static_cast<size_t>(i - 1)] =
          static_cast<double>(result);
      CovMat->Data()[static_cast<size_t>(i - 1) * static_cast<size_t>(CovMat->Stride()) + static_cast<size_t>(j - 1)] =
          static_cast<double>(result);
    }
  }
  CovMat->Changed();
  return !QEL_qelbase::AbortMathProc;
}

// Rows cannot be standardized across nominal or ordinal columns, so that case throws before
// anything changes. When working per column, only columns passing IsStatColumn are touched.
void TDataTable::Standardize(bool PerColumn, bool Scale, QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs) {
  if (!PerColumn && !ListOfCategorialVars().empty())
    throw EQELDataTableError(Scale ? "standardization of rows is not possible with nominal or ordinal variables"
                                   : "mean centering of rows is not possible with nominal or ordinal variables");
  // Centering always reports a change; scaling reports one only when some line had a spread.
  bool changed = !Scale;
  const int32_t lines = PerColumn ? ncols_ : nrows_;
  for (int32_t k = 1; k <= lines; ++k) {
    if (PerColumn && !IsStatColumn(k)) continue;
    TMoments m;
    // each visits the numeric cells of line k, which is a column or a row, by reference so that
    // later passes rewrite them in place.
    auto each = [&](auto&& f) {
      if (PerColumn) {
        for (int32_t r = 1; r <= nrows_; ++r)
          if (IsNumCell(k, r)) f(ValueRef(k, r));
      } else {
        for (int32_t c = 1; c <= ncols_; ++c)
          if (IsNumCell(c, k)) f(ValueRef(c, k));
      }
    };
    each([&](double& x) { m.Add(x); });
    const double mean = m.Mean(), sd = std::sqrt(m.Variance());
    if (Scale) {
      if (sd > 0) {
        // A line with zero spread is left as it is; 1, 2, 3 has mean 2 and sd 1 and becomes -1, 0,
        // 1.
        each([&](double& x) { x = (x - mean) / sd; });
        changed = true;
      }
    } else {
      each([&](double& x) { x -= mean; });
    }
    // Means and StdDevs receive index k, the column or row number, including lines left unscaled.
    if (Means != nullptr) Means->SetVal(k, mean);
    if (StdDevs != nullptr) StdDevs->SetVal(k, sd);
  }
  if (changed) DataChanged();
}

// The four wrappers choose the direction and whether to scale.
void TDataTable::StandardizeNumCellColumns(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs) {
  Standardize(true, true, Means, StdDevs);
}
void TDataTable::StandardizeNumCellRows(QEL_vector::TVector* Means, QEL_vector::TVector* StdDevs) {
  Standardize(false, true, Means, StdDevs);
}
void TDataTable::MeanCenterNumCellColumns(QEL_vector::TVector* Means) { Standardize(true, false, Means, nullptr); }
void TDataTable::MeanCenterNumCellRows(QEL_vector::TVector* Means) { Standardize(false, false, Means, nullptr); }

}  // namespace QEL_datatable
