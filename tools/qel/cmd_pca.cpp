// qel pca: principal components of a data table (objects in rows,
// variables in columns): the eigenvalues of the covariance (or correlation)
// matrix, the fraction of the total variance each explains, and the
// loadings of every variable on every component, largest component first.
//
// Output, one record per line, TAB-separated:
//   component  k  eigenvalue  explained  cumulative
//   loading    variable  loading on component 1  ...  on component p
#include <cmath>
#include <iostream>
#include <string>

#include <qel/math/multivar/eigen.h>
#include <qel/math/multivar/multivar.h>
#include "command.h"
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/textfile_numbers.h>
#include "multivar_input.h"

namespace qel_tool {

namespace {

int RunPca(const Args& args) {
  int32_t mode = 1;
  std::string file;
  for (const std::string& a : args) {
    if (a == "--correlation") {
      mode = 2;
    } else if (a == "--covariance") {
      mode = 1;
    } else if (a.size() > 1 && a[0] == '-' ) {
      return UsageError("pca: unknown option '" + a + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return UsageError("pca takes one FILE");
    }
  }
  if (file.empty()) return UsageError("pca needs a FILE");
  DataTable t;
  std::string error;
  if (!ReadDataTable(file, t, error)) return Fail(error);
  const int32_t p = t.data->NrOfColumns();
  if (t.data->NrOfRows() < 2) return Fail("principal components need at least two objects");
  if (!QEL_math2::CalcPrincComp(*t.data, 0, 0, 0, 0, mode, false))
    return Fail("the eigen decomposition did not converge");
  double total = 0;
  for (int32_t k = 1; k <= p; ++k) total += std::fabs(QEL_math2::GetEigenResult(k, 0));
  double cumulative = 0;
  for (int32_t k = 1; k <= p; ++k) {
    const double v = QEL_math2::GetEigenResult(k, 0);
    const double share = total > 0 ? v / total : 0;
    cumulative += share;
    std::cout << "component\t" << k << "\t" << QEL_platform::ShortestStr(v) << "\t" << QEL_platform::ShortestStr(share) << "\t"
              << QEL_platform::ShortestStr(cumulative) << "\n";
  }
  for (int32_t i = 1; i <= p; ++i) {
    std::cout << "loading\t" << t.names[i - 1];
    for (int32_t k = 1; k <= p; ++k) std::cout << "\t" << QEL_platform::ShortestStr(QEL_math2::GetEigenResult(k, i));
    std::cout << "\n";
  }
  QEL_math2::RemoveEigenMatrix();
  return 0;
}

const CommandRegistrar pca_command(
    {"pca", "pca [--correlation] FILE",
     "principal components of a data table: eigenvalues, explained variance, loadings (--correlation: "
     "of standardised variables)",
     RunPca});

}  // namespace

}  // namespace qel_tool
