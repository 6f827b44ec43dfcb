// Results as named tuples: immutable, unpackable, with attributes and a
// docstring, made once per module at import.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>
#include <mutex>

namespace qel_python {

namespace py = pybind11;

// A collections.namedtuple class Name with Fields, documented by Doc and
// added to Module. The class lives as long as the interpreter (the returned
// handle is not reference-counted by its holder).
py::handle MakeRecordType(py::module_& Module, const char* Name, std::initializer_list<const char*> Fields,
                          const char* Doc);

// The library keeps a few process-wide variables that long computations
// touch (the progress counter and abort flag, the eigen results of the
// principal components). Code that runs without the GIL and reaches them
// holds this lock, so that Python threads never use them at the same time.
std::mutex& SharedStateLock();

}  // namespace qel_python
