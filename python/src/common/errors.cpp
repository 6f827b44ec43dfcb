/*
 * Builds the qel Python exception hierarchy and maps the libraries' C++ exceptions onto it.
 * RegisterErrors must run before any binding raises, because it fills the class pointers that
 * PythonClassOf and RaiseChemError read. It then installs a pybind11 translator that picks a class
 * by the exception's dynamic type and passes the C++ message through unchanged.
 */
#include "common/errors.h"

#include <qel/base/qelbase/errors.h>
#include <qel/chem/cform/formula.h>
#include <qel/platform/sysutils/sysutils.h>

namespace py = pybind11;

namespace qel_python {

namespace {

// Owned by the module for the life of the interpreter; the translator only
// reads them.
PyObject* error = nullptr;
PyObject* base_error = nullptr;
PyObject* math_error = nullptr;
PyObject* geo_error = nullptr;
PyObject* chem_error = nullptr;
PyObject* file_error = nullptr;

// A fold over ||: true when e's dynamic type is, or derives from, any listed class.
template <class... E>
bool IsOneOf(const QEL_platform::Exception& e) {
  return (... || (dynamic_cast<const E*>(&e) != nullptr));
}

// The library a C++ error comes from, by its class.
PyObject* PythonClassOf(const QEL_platform::Exception& e) {
  using namespace QEL_qelbase;
  // The checks run top to bottom and the first match wins; anything matching none of the groups
  // becomes plain qel.Error.
  if (IsOneOf<EQELMath1Error, EQELComplexError, EQELVectorError, EQELMatrixError, EQELDataTableError,
              EQELStatisError, EQELMath2Error, EQELFourierError, EQELWaveletError, EQELSLineError,
              QEL_platform::EMathError>(e))
    return math_error;
  if (IsOneOf<EQELGeoBasicsError, EQELGeoDBError, EQELGeoMapError>(e)) return geo_error;
  if (IsOneOf<QEL_cform::EQELCFormError>(e)) return chem_error;
  if (IsOneOf<EQELError>(e)) return base_error;
  if (IsOneOf<QEL_platform::EInOutError, QEL_platform::EStreamError>(e)) return file_error;
  return error;
}

// Names the class qel.<name>, so its repr refers to the public package; the new reference is kept
// in the caller's pointer while the module holds its own.
PyObject* NewError(py::module_& m, const char* name, const char* doc, PyObject* bases) {
  const std::string qualified = std::string("qel.") + name;
  PyObject* cls = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
  // A failed creation leaves the Python error set, and error_already_set carries it out.
  if (cls == nullptr) throw py::error_already_set();
  m.add_object(name, py::reinterpret_borrow<py::object>(cls));
  return cls;
}

}  // namespace

void RegisterErrors(py::module_& m) {
  error = NewError(m, "Error", "Base of every error the qel libraries raise; str(e) is the library's message.",
                   PyExc_Exception);
  base_error = NewError(m, "BaseError", "An error of the foundation library (strings, containers, files).", error);
  math_error = NewError(m, "MathError",
                        "An error of the mathematics library: linear algebra, statistics, transforms.", error);
  geo_error = NewError(m, "GeoError",
                       "An error of the geography library: datums, projections, the database, calibrations.", error);
  chem_error = NewError(m, "ChemError", "An error of the chemistry library: formulas and structures.", error);
  // With two bases, an `except OSError` clause also catches qel.FileError.
  py::tuple file_bases = py::make_tuple(py::handle(error), py::handle(PyExc_OSError));
  file_error = NewError(m, "FileError", "A file that could not be opened, read or written (also an OSError).",
                        file_bases.ptr());
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // Rethrowing lets the catch clause test the type; exceptions not caught here propagate, so
      // pybind11's other translators handle them.
      if (p) std::rethrow_exception(p);
    } catch (const QEL_platform::Exception& e) {
      PyErr_SetString(PythonClassOf(e), e.what());
    }
  });
}

// Requires RegisterErrors to have run, since chem_error is set there.
void RaiseChemError(const std::string& message) {
  PyErr_SetString(chem_error, message.c_str());
  throw py::error_already_set();
}

}  // namespace qel_python
