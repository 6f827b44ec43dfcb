#include "signal_input.h"

#include <cmath>

#include <qel/math/datatable/numtable.h>

namespace qel_tool {

bool ReadSignal(const std::string& FileName, std::vector<double>& Values, std::string& Error) {
  Values.clear();
  QEL_datatable::TNumTable table;
  try {
    table = QEL_datatable::ReadNumTable(FileName);
  } catch (const QEL_qelbase::EQELError& e) {
    Error = e.Message();
    return false;
  }
  Values = table.Column(1);
  for (size_t i = 0; i < Values.size(); ++i)
    if (std::isnan(Values[i])) {
      Error = FileName + ": row " + std::to_string(i + 1) + ": a missing value";
      Values.clear();
      return false;
    }
  if (Values.empty()) {
    Error = FileName + ": no numbers";
    return false;
  }
  return true;
}

}  // namespace qel_tool
