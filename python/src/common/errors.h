// The Python side of the library's error family: qel.Error and one subclass
// per library, raised with the library's own message.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace qel_python {

// Creates qel.Error, BaseError, MathError, GeoError, ChemError and FileError
// in Module and installs the translator from QEL_platform::Exception and its
// descendants to them.
void RegisterErrors(pybind11::module_& Module);

// Raises qel.ChemError with Message from binding code (the chemistry
// library reports refused records as results, not as exceptions).
[[noreturn]] void RaiseChemError(const std::string& Message);

}  // namespace qel_python
