// Statistics of one column of a CSV file: read it with the numeric table
// reader, drop the missing cells, and summarise it with a vector.
#include <cmath>
#include <iostream>
#include <vector>

#include <qel/math/datatable/numtable.h>
#include <qel/math/vector/vector.h>

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "data/datatable/plots.csv";
  const std::string column = argc > 2 ? argv[2] : "height";
  try {
    const QEL_datatable::TNumTable table = QEL_datatable::ReadNumTable(file);
    const int col = QEL_datatable::FindNumTableColumn(table, column);
    if (col == 0) {
      std::cerr << file << ": no column " << column << "\n";
      return 1;
    }
    std::vector<double> values;
    for (double v : table.Column(col))
      if (!std::isnan(v)) values.push_back(v);  // missing cells are NaN
    if (values.empty()) return 1;

    const QEL_vector::TVector v{std::span<const double>(values)};
    double mean = 0, variance = 0, q1 = 0, median = 0, q3 = 0;
    v.MeanVar(mean, variance);
    if (!v.Quartiles(1, v.NrOfElem(), q1, median, q3)) return 1;
    std::cout << column << ": n " << v.NrOfElem() << ", mean " << mean << ", sd " << std::sqrt(variance)
              << ", quartiles " << q1 << " " << median << " " << q3 << "\n";
  } catch (const QEL_qelbase::EQELError& e) {  // names file, line and column
    std::cerr << e.Message() << "\n";
    return 1;
  }
  return 0;
}
