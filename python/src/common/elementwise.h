// Element-wise conversions over broadcast NumPy inputs, run without the GIL.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "common/arrays.h"

namespace qel_python {

// The element-wise map of broadcast inputs to Out arrays of doubles of their
// shape: f(x, y, i) reads x[0..inputs) and writes y[0..Out) for element i,
// without the GIL (it may throw py::value_error). The results as a tuple,
// scalars where every input was a scalar.
template <size_t Out, class F>
py::tuple MapElements(const std::vector<std::pair<py::handle, const char*>>& Inputs, F&& f) {
  std::vector<py::ssize_t> shape;
  const std::vector<Doubles> in = Broadcast(Inputs, shape);
  std::array<py::array_t<double>, Out> out;
  for (auto& o : out) o = NewArray<double>(shape);
  {
    py::gil_scoped_release unlocked;
    std::vector<double> x(in.size());
    std::array<double, Out> y;
    for (py::ssize_t i = 0, n = in[0].size(); i < n; ++i) {
      for (size_t k = 0; k < in.size(); ++k) x[k] = in[k].data()[i];
      f(x.data(), y.data(), i);
      for (size_t k = 0; k < Out; ++k) out[k].mutable_data()[i] = y[k];
    }
  }
  py::tuple t(Out);
  for (size_t k = 0; k < Out; ++k) t[k] = ScalarIfZeroDim(out[k]);
  return t;
}

}  // namespace qel_python
