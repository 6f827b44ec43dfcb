// The operations of TVector and TIntVector beyond their shared template:
// the size setters, length scaling, centring, standardising and the
// histogram.
#include <algorithm>
#include <cmath>
#include <limits>

#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_kernels.h>
#include <qel/platform/system/system.h>

namespace QEL_vector {

void TVector::SetVecSize(int32_t n) {
  (void)Resize(n);  // a size below 1 is ignored
}

void TIntVector::SetIntVecSize(int32_t n) {
  (void)Resize(n);  // a size below 1 is ignored
}

void TVector::SetVecLeng(double Length) {
  long double len = std::sqrt(detail::SumOfSquares(data_));
  if (len == 0) throw EQELVectorError("vector has zero length");
  long double f = Length / len;
  for (double& v : data_) v = static_cast<double>(v * f);
  Changed();
}

double TVector::MeanCenter() {
  double mean, var;
  MeanVar(1, NrOfElem(), mean, var);
  for (double& x : data_) x -= mean;
  return mean;
}

void TVector::Standardize(double& Mean, double& StdDev) {
  MeanVar(1, NrOfElem(), Mean, StdDev);
  StdDev = std::sqrt(StdDev);
  if (!(StdDev > 0)) return;
  for (double& x : data_) x = (x - Mean) / StdDev;
}

bool TVector::Histogram(int32_t LoIx, int32_t HiIx, double FirstBin, double LastBin, double BinWidth,
                        TIntVector* Histo, int32_t& Underflow, int32_t& Overflow, int32_t& MaxHistVal) const {
  if (Histo == nullptr || !(BinWidth > 0)) return false;
  const double bins = std::fabs(LastBin - FirstBin) / BinWidth;
  if (!(bins < 501)) return false;  // also rejects NaN bounds
  const int32_t num_bins = static_cast<int32_t>(QEL_platform::Round(bins));
  if (num_bins > 500 || num_bins < 1) return false;
  if (Histo->NrOfElem() != num_bins && !Histo->Resize(num_bins)) return false;
  Histo->Clear();

  // Counts are gathered here and stored once, so a range of millions of
  // values costs no per-value notification; Histo fires once per bin.
  std::vector<int64_t> counts(static_cast<size_t>(num_bins) + 1, 0);
  int64_t under = 0, over = 0;
  const double overflow_at = LastBin + BinWidth;
  auto count = [&](double v, int64_t times) {
    if (v < FirstBin) {
      under += times;
    } else if (v >= overflow_at) {
      over += times;
    } else if (v == v) {  // NaN counts nowhere
      double b = std::floor((v - FirstBin) / BinWidth);
      if (b >= num_bins)
        over += times;  // the band between the last bin and LastBin + BinWidth
      else
        counts[static_cast<size_t>(b) + 1] += times;
    }
  };
  // Raw range: positions outside the vector read as 0, so they are
  // counted once as a block instead of one by one.
  const int64_t lo = LoIx, hi = HiIx, n = NrOfElem();
  if (lo <= hi) {
    const int64_t in_lo = std::max<int64_t>(lo, 1), in_hi = std::min<int64_t>(hi, n);
    for (int64_t i = in_lo; i <= in_hi; ++i) count(data_[i - 1], 1);
    const int64_t inside = in_hi >= in_lo ? in_hi - in_lo + 1 : 0;
    if (hi - lo + 1 > inside) count(0.0, hi - lo + 1 - inside);
  }

  auto saturate = [](int64_t c) {
    return static_cast<int32_t>(std::min<int64_t>(c, std::numeric_limits<int32_t>::max()));
  };
  int64_t max_count = 0;
  for (int32_t k = 1; k <= num_bins; ++k) {
    if (counts[k] != 0) Histo->SetVal(k, saturate(counts[k]));
    max_count = std::max(max_count, counts[k]);
  }
  Underflow = saturate(under);
  Overflow = saturate(over);
  MaxHistVal = saturate(max_count);
  return true;
}

}  // namespace QEL_vector
