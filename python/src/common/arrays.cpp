/*
 * Converts Python objects into contiguous double arrays for the bindings, checks them, and turns
 * results back into Python objects. AsReal refuses non-real dtypes before any cast, and its ndim
 * overload and the Require checks raise ValueError. Broadcast brings several inputs to one common
 * shape, calling numpy.broadcast_arrays only when their shapes differ. ScalarIfZeroDim and ToArray
 * build the returned objects. Every message starts with the caller's argument name.
 */
#include "common/arrays.h"

#include <cmath>
#include <memory>

namespace qel_python {

Doubles AsReal(py::handle obj, const char* what) {
  py::array a = py::array::ensure(obj);
  if (!a) {
    // py::array::ensure returns a null array and leaves a Python error set when conversion fails;
    // clearing it makes the TypeError below the only error raised.
    PyErr_Clear();
    throw py::type_error(std::string(what) + ": expected an array of real numbers");
  }
  const char kind = a.dtype().kind();
  // Kinds b, i, u and f are bool, signed, unsigned and float; complex ('c'), strings and objects
  // stop here, before forcecast could convert them.
  if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f')
    throw py::type_error(std::string(what) + ": expected real numbers, not dtype " +
                         std::string(py::str(a.dtype())));
  // Doubles::ensure converts only when the dtype is not double or the layout is not C-contiguous.
  return Doubles::ensure(a);
}

Doubles AsReal(py::handle obj, const char* what, int ndim) {
  Doubles a = AsReal(obj, what);
  if (a.ndim() != ndim)
    throw py::value_error(std::string(what) + ": expected a " + std::to_string(ndim) + "-D array, got " +
                          std::to_string(a.ndim()) + "-D");
  return a;
}

void RequireFinite(const Doubles& a, const char* what) {
  const double* p = a.data();
  // Reports the first bad flat index in row-major order; for [1, nan, inf] the message names index
  // 1.
  for (py::ssize_t i = 0, n = a.size(); i < n; ++i)
    if (!std::isfinite(p[i])) throw py::value_error(std::string(what) + ": NaN or infinity at index " + std::to_string(i));
}

void RequireAtLeast(const Doubles& a, std::size_t n, const char* what) {
  if (static_cast<std::size_t>(a.size()) < n)
    throw py::value_error(std::string(what) + ": needs at least " + std::to_string(n) + " values, got " +
                          std::to_string(a.size()));
}

std::vector<Doubles> Broadcast(const std::vector<std::pair<py::handle, const char*>>& inputs,
                               std::vector<py::ssize_t>& shape) {
  std::vector<Doubles> arrays;
  for (const auto& [obj, what] : inputs) arrays.push_back(AsReal(obj, what));
  // When every input already has exactly the first input's shape, NumPy is not called at all.
  bool same = true;
  for (const Doubles& a : arrays)
    same = same && a.ndim() == arrays[0].ndim() &&
           std::equal(a.shape(), a.shape() + a.ndim(), arrays[0].shape());
  if (!same) {
    const py::object np_broadcast = py::module_::import("numpy").attr("broadcast_arrays");
    py::tuple args(arrays.size());
    for (size_t i = 0; i < arrays.size(); ++i) args[i] = arrays[i];
    py::object b;
    try {
      b = np_broadcast(*args);
    } catch (py::error_already_set& e) {
      // Other Python errors propagate unchanged; only NumPy's ValueError for incompatible shapes
      // is replaced by a message listing every argument name, e.g. "x, y: shapes do not broadcast
      // together".
      if (!e.matches(PyExc_ValueError)) throw;
      std::string names;
      for (const auto& in : inputs) names += (names.empty() ? "" : ", ") + std::string(in.second);
      throw py::value_error(names + ": shapes do not broadcast together");
    }
    py::list l = b;
    // Broadcast views may repeat elements through zero strides, and callers index data()[i] flat,
    // so each must become a contiguous block.
    for (size_t i = 0; i < arrays.size(); ++i) arrays[i] = Doubles::ensure(l[i]);  // copies the strided views
  }
  // After broadcasting, every array shares one shape, so the first array's shape is the common
  // one.
  shape.assign(arrays[0].shape(), arrays[0].shape() + arrays[0].ndim());
  return arrays;
}

py::object ScalarIfZeroDim(py::array a) {
  // Indexing a 0-d array with an empty tuple yields a NumPy scalar, not an array.
  if (a.ndim() == 0) return a[py::tuple()];
  return a;
}

py::array_t<double> ToArray(std::vector<double>&& v) {
  // The vector moves to the heap, so its buffer outlives this call; the capsule deletes it when
  // NumPy frees the array, which views the data without copying.
  auto* owned = new std::vector<double>(std::move(v));
  py::capsule free_when_done(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  return py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(), free_when_done);
}

}  // namespace qel_python
