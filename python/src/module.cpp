// The extension module qel._core: the error classes and one submodule per
// area, re-exported by the pure-Python package qel.
#include <pybind11/pybind11.h>

#include "common/errors.h"

namespace qel_python {
// Declared here and each called once from the module initialiser below, with the submodule to
// fill.
void BindMath(pybind11::module_& m);
void BindStats(pybind11::module_& m);
void BindSignal(pybind11::module_& m);
void BindGeodesy(pybind11::module_& m);
void BindGeoDB(pybind11::module_& m);
void BindCalibration(pybind11::module_& m);
void BindChem(pybind11::module_& m);
}  // namespace qel_python

// The name _core must match the built library's file name, because Python finds the initialiser by
// that name.
PYBIND11_MODULE(_core, m) {
  m.doc() = "Compiled core of the qel package; import qel and its submodules instead.";
  // Error classes are registered on the top module, before any submodule is bound.
  qel_python::RegisterErrors(m);
  auto math = m.def_submodule("math", "Linear algebra, principal components and clustering.");
  qel_python::BindMath(math);
  auto stats = m.def_submodule("stats", "Statistical tests, polynomial fits and distribution functions.");
  qel_python::BindStats(stats);
  auto signal = m.def_submodule("signal", "Fourier and wavelet transforms.");
  qel_python::BindSignal(signal);
  auto geo = m.def_submodule("geo", "Datums, projections, the geographic database and map calibrations.");
  // Geodesy, database and calibration bindings all go into the one geo submodule, so their names
  // share one namespace.
  qel_python::BindGeodesy(geo);
  qel_python::BindGeoDB(geo);
  qel_python::BindCalibration(geo);
  auto chem = m.def_submodule("chem", "SD files, structures, substructure search and molecular formulas.");
  qel_python::BindChem(chem);
}
