// Repeated hold-out cross-validation.
#include <qel/math/statis/crossval.h>

#include <algorithm>
#include <cmath>

#include <qel/platform/system/system.h>

namespace QEL_statis {

TCrossValidator::TCrossValidator(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {}

TCrossValidator::~TCrossValidator() = default;

void TCrossValidator::SetTestSize(int32_t n) {
  // Clearing the sums makes GetRMSEP return -1 until the next complete run, since every j then
  // fails the range check.
  sizeTestSet_ = std::max(n, 1);
  sums_.clear();
}

double TCrossValidator::GetRMSEP(int32_t j) const {
  // An empty sums_ rejects every j, so this one test covers both the invalid state and a column
  // outside YMat.
  if (j < 1 || j > static_cast<int32_t>(sums_.size()) || n_ < 1) return -1.0;
  return std::sqrt(sums_[j - 1] / n_);
}

bool TCrossValidator::Execute() {
  if (XMat == nullptr || YMat == nullptr) throw EQELStatisError("TCrossValidator.Execute: data matrix not assigned");
  if (XMat->NrOfRows() != YMat->NrOfRows())
    throw EQELStatisError("TCrossValidator.Execute: number of rows of XMat and YMat not equal");
  if (!OnModelApplyRequest) throw EQELStatisError("TCrossValidator: OnModelApplyRequest event is not assigned");
  if (!OnModelCreateRequest) throw EQELStatisError("TCrossValidator: OnModelCreateRequest event is not assigned");

  const int32_t n = XMat->NrOfRows();
  const int32_t ny = YMat->NrOfColumns();
  // At least one object per test set: a set of none would never use up the pool.
  sizeTestSet_ = std::max(std::min(sizeTestSet_, n / 2), 1);
  sums_.clear();
  n_ = n;
  if (n < 1) return false;
  // Both flag vectors have n + 1 entries so that the 1-based row numbers index them directly;
  // entry 0 stays unused.
  std::vector<char> used(n + 1, 0), inTest(n + 1, 0);
  std::vector<double> sums(std::max(ny, 0), 0.0);
  int32_t unused = n, predicted = 0, failures = 0;
  // Only consecutive failures count. For example, n = 1 gives 10 failed builds in a row before the
  // run gives up.
  const int32_t maxFailures = std::max(n, 10);
  bool abort = false;
  // The share of objects predicted so far, rounded. For example, 3 of 10 gives 30.
  auto percent = [&] { return static_cast<int32_t>(QEL_platform::Round(100.0 * predicted / n)); };

  while (unused > 0 && !abort) {
    std::vector<int32_t> test;
    std::fill(inTest.begin(), inTest.end(), 0);
    // With n = 10 and size 3 this branch draws three sets of 3, and the last object falls to the
    // else branch. With n = 9 the third set of 3 is taken there instead.
    if (unused > sizeTestSet_) {
      for (int32_t t = 0; t < sizeTestSet_; ++t) {
        // The row is probed forward from here, wrapping from n to 1. An unused row always exists
        // because more rows are unused than this set draws.
        int32_t r = QEL_platform::Random(n) + 1;
        while (used[r]) r = r == n ? 1 : r + 1;
        used[r] = inTest[r] = 1;
        test.push_back(r);
      }
      unused -= sizeTestSet_;
    } else {
      for (int32_t r = 1; r <= n; ++r)
        if (!used[r]) {
          used[r] = inTest[r] = 1;
          test.push_back(r);
        }
      unused = 0;
    }
    std::sort(test.begin(), test.end());
    QEL_qelbase::TIntArray training;
    training.reserve(n - test.size());
    for (int32_t r = 1; r <= n; ++r)
      if (!inTest[r]) training.push_back(r);

    bool success = false;
    OnModelCreateRequest(this, percent(), training, success);
    // The set's rows go back into the pool and are drawn afresh. A return here leaves sums_ empty.
    if (!success) {
      for (int32_t r : test) used[r] = 0;
      unused += static_cast<int32_t>(test.size());
      if (++failures >= maxFailures) return false;
      continue;
    }
    failures = 0;
    QEL_qelbase::TDoubleArray predictors(std::max(XMat->NrOfColumns(), 0)), response;
    for (int32_t r : test) {
      if (abort) break;
      // This is counted before the apply event, so its percent includes the current object.
      ++predicted;
      for (int32_t c = 1; c <= XMat->NrOfColumns(); ++c) predictors[c - 1] = XMat->GetVal(c, r);
      // Reset to ny zeros for every object, because the handler may resize or leave entries stale.
      // Entries it drops count as a prediction of 0 below.
      response.assign(sums.size(), 0.0);
      OnModelApplyRequest(this, percent(), predictors, response);
      for (int32_t j = 1; j <= ny; ++j) {
        const double e = (j - 1 < static_cast<int32_t>(response.size()) ? response[j - 1] : 0.0) - YMat->GetVal(j, r);
        sums[j - 1] += e * e;
      }
      // On abort the inner loop breaks and the outer loop ends, so the partial sums are never
      // published.
      if (OnCheckAbort) OnCheckAbort(this, abort);
    }
  }
  if (abort) return false;
  sums_ = std::move(sums);
  return true;
}

}  // namespace QEL_statis
