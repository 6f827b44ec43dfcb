// NumPy arrays in and out of the bindings: real input of the expected
// dimension as one contiguous row-major block of doubles (converted only
// where its layout or type differs), and the checks Python users expect
// (TypeError for what is not real numbers, ValueError for wrong shapes and
// values a routine cannot take).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qel_python {

namespace py = pybind11;

// A C-contiguous array of doubles; forcecast converts integers and floats of
// other widths, but the dtype check of AsReal runs first.
using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Obj as doubles: booleans, integers and floats are taken; complex numbers,
// strings and objects raise TypeError naming What.
Doubles AsReal(py::handle Obj, const char* What);
// The same, with exactly Ndim dimensions (ValueError otherwise).
Doubles AsReal(py::handle Obj, const char* What, int Ndim);
// ValueError naming What unless every value is finite.
void RequireFinite(const Doubles& A, const char* What);
// ValueError naming What when A has fewer than n elements.
void RequireAtLeast(const Doubles& A, std::size_t n, const char* What);

// Input broadcast against each other as NumPy does, each contiguous; the
// common shape in Shape.
std::vector<Doubles> Broadcast(const std::vector<std::pair<py::handle, const char*>>& Inputs,
                               std::vector<py::ssize_t>& Shape);

// A new array of the given shape (a 0-d array for an empty shape).
template <class T>
py::array_t<T> NewArray(const std::vector<py::ssize_t>& Shape) {
  return py::array_t<T>(Shape);
}

// A scalar result where every input was a scalar (the array is 0-d), the
// array itself otherwise, as NumPy's ufuncs answer.
py::object ScalarIfZeroDim(py::array A);

// The contiguous vector v as a new 1-D NumPy array (moved, not copied).
py::array_t<double> ToArray(std::vector<double>&& v);

}  // namespace qel_python
