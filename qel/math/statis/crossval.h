// TCrossValidator: repeated hold-out cross-validation of a model the
// application builds and applies in two events.
//
// Method: the objects (rows of XMat and YMat) are split at random into test
// sets of SizeTestSet objects, each object tested exactly once; for every
// test set the model is built from all other objects (OnModelCreateRequest)
// and then asked for the responses of the test objects one by one
// (OnModelApplyRequest). The squared prediction errors are summed per
// column of YMat; GetRMSEP(j) = sqrt(sum_j / n). When the model cannot be
// built for a test set (Success false) its objects go back to the pool and
// are drawn again later; after as many failures in a row as there are
// objects (at least 10) the run gives up. Cost: about n / SizeTestSet model
// builds and n applications.
//
// The error sums hold the last complete run; SetTestSize, an aborted run and
// a run that gave up set them to -1, and GetRMSEP then gives -1.
//
// Errors are EQELStatisError: "TCrossValidator.Execute: data matrix not
// assigned", "TCrossValidator.Execute: number of rows of XMat and YMat not
// equal", "TCrossValidator: OnModelApplyRequest event is not assigned",
// "TCrossValidator: OnModelCreateRequest event is not assigned".
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/classes/classes.h>

namespace QEL_statis {

using QEL_qelbase::EQELStatisError;

// Build a model from the rows listed (1-based, ascending); set Success.
using TOnModelCreateRequestEvent = std::function<void(QEL_platform::TObject* Sender, int32_t PercentDone,
                                                      const QEL_qelbase::TIntArray& ObjectList, bool& Success)>;
// Predict the responses of one object; Response arrives sized to the
// columns of YMat, filled with 0.
using TOnModelApplyRequestEvent =
    std::function<void(QEL_platform::TObject* Sender, int32_t PercentDone, const QEL_qelbase::TDoubleArray& Predictors,
                       QEL_qelbase::TDoubleArray& Response)>;

class TCrossValidator : public QEL_platform::TComponent {
 public:
  explicit TCrossValidator(QEL_platform::TComponent* AOwner = nullptr);
  ~TCrossValidator() override;

  // Predictors and responses, one row per object; not owned.
  QEL_matrix::TMatrix* XMat = nullptr;
  QEL_matrix::TMatrix* YMat = nullptr;
  TOnModelCreateRequestEvent OnModelCreateRequest;
  TOnModelApplyRequestEvent OnModelApplyRequest;
  QEL_qelbase::TOnCheckAbortEvent OnCheckAbort;  // asked after every prediction

  int32_t SizeTestSet() const { return sizeTestSet_; }
  // Values <= 0 become 1; invalidates the error sums.
  void SetTestSize(int32_t n);

  // One complete run; SizeTestSet is first limited to half the objects (at
  // least 1). True when every object was predicted; false when aborted,
  // when the model could not be built, or without objects.
  bool Execute();
  // Root mean square error of prediction of response column j (1-based);
  // -1 while the sums are invalid or for a column outside YMat.
  double GetRMSEP(int32_t j) const;

 private:
  int32_t sizeTestSet_ = 2;
  int32_t n_ = 0;
  std::vector<double> sums_;  // empty while invalid
};

}  // namespace QEL_statis
