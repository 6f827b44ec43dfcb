// Storing objects in the tag format and finding them again by identifier:
// two matrices in one file, read back in any order.
#include <cstdlib>
#include <iostream>
#include <string>

#include <qel/math/matrix/matrix.h>
#include <qel/platform/textfile/textfile.h>

using QEL_matrix::TMatrix;

int main() {
  const char* dir = std::getenv("TMPDIR");
  const std::string name = std::string(dir ? dir : "/tmp") + "/qel-example-store.xml";

  TMatrix weights{{0.5, 0.25}, {0.125, 1e-3}};
  weights.DataID = "weights";
  TMatrix counts{{1, 2, 3}};
  counts.DataID = "counts";
  {
    // Each object writes its own envelope; several may share one file.
    QEL_platform::TTextFile file(name);
    file.Rewrite();
    weights.WriteToOpenXMLFile(file, true, 0);
    counts.WriteToOpenXMLFile(file, false, 0);
    file.Close();
  }

  // Find the second object first: the reader looks for the identifier.
  TMatrix loaded;
  if (!loaded.LoadFromXMLFile(name, "counts")) {
    std::cerr << "counts not found\n";
    return 1;
  }
  std::cout << "counts:\n" << loaded;
  if (!loaded.LoadFromXMLFile(name, "weights")) return 1;
  std::cout << "weights:\n" << loaded;
  std::remove(name.c_str());
  // Values come back exactly: the text form is the shortest that reads back.
  return loaded(2, 2) == 1e-3 ? 0 : 1;
}
