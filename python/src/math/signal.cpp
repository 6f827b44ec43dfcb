// qel.signal: the Fourier transform and spectrum of a series, and the
// Daubechies wavelet transform, on NumPy arrays.
#include <algorithm>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include <qel/math/fourier/fourier.h>
#include <qel/math/wavelet/wavelet.h>

#include "common/arrays.h"
#include "common/records.h"

namespace qel_python {

namespace {

using QEL_fourier::TFastFourier;
using QEL_wavelet::TWavelet1D;

// Record type set in BindSignal and called by Spectrum for its result.
py::handle spectrum_type;

using Complex = py::array_t<std::complex<double>, py::array::c_style | py::array::forcecast>;

// n & (n - 1) clears the lowest set bit, so it is zero only when one bit is set: 8 & 7 = 0, but 12
// & 11 = 8. Zero and negative values fail n >= 1.
bool PowerOfTwo(py::ssize_t n) { return n >= 1 && (n & (n - 1)) == 0; }

// The samples of x (real or complex, 1-D), cut or padded with zeros to n
// (the length of x when n is None), which must be a power of two.
Complex Samples(py::handle obj, py::object n_obj, const char* routine) {
  // For input that cannot be converted, ensure returns a null array and leaves a Python error set.
  // That error is cleared so the TypeError below is the one raised.
  py::array a = py::array::ensure(obj);
  if (!a) {
    PyErr_Clear();
    throw py::type_error(std::string(routine) + ": expected an array of numbers");
  }
  const char kind = a.dtype().kind();
  // The accepted dtype kinds are booleans, signed and unsigned integers, floats and complex
  // numbers; strings and objects raise TypeError.
  if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f' && kind != 'c')
    throw py::type_error(std::string(routine) + ": expected numbers, not dtype " + std::string(py::str(a.dtype())));
  if (a.ndim() != 1) throw py::value_error(std::string(routine) + ": expected a 1-D array");
  // forcecast converts any accepted dtype to a C-contiguous complex<double> array.
  Complex x = Complex::ensure(a);
  const py::ssize_t n = n_obj.is_none() ? x.size() : n_obj.cast<py::ssize_t>();
  if (!PowerOfTwo(n) || n > TFastFourier::MaxSpectrumSize)
    throw py::value_error(std::string(routine) + ": the length must be a power of two up to 2**28, not " +
                          std::to_string(n) + " (pass n= to pad with zeros)");
  // When n equals the length, the converted array is returned without a copy. Otherwise a shorter
  // n cuts and a longer n pads; length 5 with n = 8 keeps 5 samples and adds 3 zeros.
  if (n == x.size()) return x;
  Complex padded(n);
  std::fill(padded.mutable_data(), padded.mutable_data() + n, std::complex<double>());
  std::copy(x.data(), x.data() + std::min(n, x.size()), padded.mutable_data());
  return padded;
}

// Direction < 0: sum x exp(-2 pi i jk/N), the sign NumPy uses; > 0 the
// inverse with 1/N. The library's forward transform has the positive sign
// and no scaling, its inverse the negative sign and 1/N; N is a power of
// two, so rescaling by it is exact.
py::array Transform(py::handle obj, py::object n_obj, int direction, const char* routine) {
  const Complex x = Samples(obj, n_obj, routine);
  const py::ssize_t n = x.size();
  py::array_t<std::complex<double>> out(n);
  {
    py::gil_scoped_release unlocked;
    TFastFourier f;
    f.SetNumData(static_cast<int32_t>(n));
    // complex<double> stores the real part, then the imaginary part, so one memcpy of 2n doubles
    // fills the library's interleaved buffer.
    std::memcpy(f.Data(), x.data(), sizeof(double) * 2 * size_t(n));  // interleaved re, im as complex<double>
    f.DataChanged();
    f.DoFFT(direction < 0 ? -1 : 1);
    // With n = 8, the forward call runs the library's inverse (negative sign, 1/8) and the factor
    // 8 removes that scaling. The inverse call runs the library's forward and multiplies by 1/8.
    const double scale = direction < 0 ? double(n) : 1.0 / double(n);
    std::complex<double>* o = out.mutable_data();
    for (py::ssize_t k = 0; k < n; ++k) o[k] = std::complex<double>(f.Data()[2 * k], f.Data()[2 * k + 1]) * scale;
  }
  return out;
}

py::object Spectrum(py::handle obj, double rate, const std::string& window_name) {
  // The negated test also rejects NaN, and infinity is rejected separately.
  if (!(rate > 0) || !std::isfinite(rate)) throw py::value_error("rate: a positive number of samples per unit");
  QEL_fourier::TFastFourierWgtWin window;
  if (!QEL_fourier::WindowFromName(window_name.c_str(), window))
    throw py::value_error("window: unknown '" + window_name +
                          "' (rectangle, triangle, cos2, gauss, hamming, blackman, blackman-harris, "
                          "blackman-nuttall)");
  const Doubles x = AsReal(obj, "x", 1);
  if (x.size() == 0) throw py::value_error("x: no samples");
  if (x.size() > TFastFourier::MaxSpectrumSize) throw py::value_error("x: at most 2**28 samples");
  py::ssize_t n = 1;
  while (n < x.size()) n *= 2;
  py::array_t<double> freq(n / 2 + 1), mag(n / 2 + 1);
  {
    py::gil_scoped_release unlocked;
    TFastFourier f;
    f.SetNumData(static_cast<int32_t>(n));
    // Only the real part of each buffer slot is written, from the samples of x.
    for (py::ssize_t i = 0; i < x.size(); ++i) f.Data()[2 * i] = x.data()[i];
    f.DataChanged();
    f.SetWgtWin(window);
    f.Transform();
    for (py::ssize_t k = 0; k <= n / 2; ++k) {
      freq.mutable_at(k) = k == 0 ? 0.0 : f.FreqOfLine(static_cast<int32_t>(k), 1 / rate);
      mag.mutable_at(k) = f.GetMagnitude(static_cast<int32_t>(k));
    }
  }
  return spectrum_type(freq, mag);
}

QEL_wavelet::TWLSigExtMode Mode(const std::string& mode) {
  if (mode == "wrap") return QEL_wavelet::wseWrap;
  if (mode == "zero") return QEL_wavelet::wseZeroPad;
  if (mode == "symmetric") return QEL_wavelet::wseSymmetric;
  throw py::value_error("mode: 'wrap', 'zero' or 'symmetric', not '" + mode + "'");
}

void CheckOrderLevels(int order, int levels, py::ssize_t n) {
  if (order < 1 || order > 3) throw py::value_error("order: 1, 2 or 3 (2, 4 or 6 filter taps)");
  // Capping the shift at 40 keeps 1 << levels defined for a huge levels value. n = 8 admits levels
  // 1..3, since 1 << 4 = 16 exceeds 8.
  if (levels < 1 || (py::ssize_t(1) << std::min(levels, 40)) > n)
    throw py::value_error("levels: 1..log2(len(x)), not " + std::to_string(levels));
}

// Transforms (or inverts) the power-of-two series v in place, levels deep,
// without the GIL.
void RunWavelet(std::vector<double>& v, int order, QEL_wavelet::TWLSigExtMode ext, int levels, bool inverse) {
  // The GIL is released for the whole function, so it touches only the plain vector v and the
  // library object.
  py::gil_scoped_release unlocked;
  TWavelet1D w;
  w.SetOrder(order);
  w.SetSigExtMode(ext);
  w.SetNumData(static_cast<int32_t>(v.size()));
  std::copy(v.begin(), v.end(), w.Data());
  if (inverse) w.InverseTransform(levels);
  else w.Transform(levels);
  // Coefficients are cast back to double when copied out of the library's buffer.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(w.Data()[i]);
}

py::list Dwt(py::handle obj, int order, int levels, const std::string& mode) {
  const Doubles x = AsReal(obj, "x", 1);
  const py::ssize_t n = x.size();
  if (!PowerOfTwo(n) || n > TWavelet1D::MaxSize) throw py::value_error("x: the length must be a power of two");
  CheckOrderLevels(order, levels, n);
  const auto ext = Mode(mode);
  std::vector<double> coeffs(x.data(), x.data() + n);
  RunWavelet(coeffs, order, ext, levels, false);
  // The smooth block first, then the details from the coarsest level to the finest.
  py::list out;
  // For n = 16 and levels = 2: smooth block coeffs[0:4], then details coeffs[4:8] and
  // coeffs[8:16]. Each block starts where the previous one ended and is as long as everything
  // before it.
  py::ssize_t begin = 0, len = n >> levels;
  out.append(py::array_t<double>(len, coeffs.data()));
  for (begin = len; begin < n; begin += len, len = begin)
    out.append(py::array_t<double>(len, coeffs.data() + begin));
  return out;
}

py::array Idwt(py::list blocks, int order, const std::string& mode) {
  std::vector<double> all;
  for (py::handle b : blocks) {
    const Doubles a = AsReal(b, "coeffs", 1);
    all.insert(all.end(), a.data(), a.data() + a.size());
  }
  const py::ssize_t n = static_cast<py::ssize_t>(all.size());
  // levels is inferred from the block count, one smooth block plus one detail block per level, so
  // a single block gives 0 and is refused.
  const int levels = static_cast<int>(blocks.size()) - 1;
  if (!PowerOfTwo(n) || levels < 1) throw py::value_error("coeffs: a list as dwt returns it");
  // Every block must have the size dwt gives it.
  py::ssize_t len = n >> levels;
  for (int i = 0; i < static_cast<int>(blocks.size()); ++i) {
    // With 16 values in three blocks, levels = 2 and len = 4, so the sizes must be 4, 4 and 8, as
    // dwt produces them.
    const py::ssize_t want = i <= 1 ? len : len << (i - 1);
    if (py::len(blocks[i]) != static_cast<size_t>(want)) throw py::value_error("coeffs: block sizes as dwt returns them");
  }
  CheckOrderLevels(order, levels, n);
  const auto ext = Mode(mode);
  // RunWavelet overwrites all in place, and that vector is then handed to ToArray as the result.
  RunWavelet(all, order, ext, levels, true);
  return ToArray(std::move(all));
}

}  // namespace

void BindSignal(py::module_& m) {
  using namespace pybind11::literals;
  spectrum_type = MakeRecordType(m, "Spectrum", {"frequency", "magnitude"},
                                 "Result of spectrum: the frequencies of lines 0..N/2 and their magnitudes.");
  m.def("fft", [](py::handle x, py::object n) { return Transform(x, n, -1, "fft"); }, "x"_a, "n"_a = py::none(),
        "Discrete Fourier transform of a real or complex series: X[k] = sum x[j] exp(-2 pi i jk/N), the\n"
        "convention of numpy.fft.fft. The length N (len(x), or n to cut or pad with zeros) must be a power\n"
        "of two up to 2**28. Radix-4 transform; every line within a few 1e-16 of the largest.");
  m.def("ifft", [](py::handle x, py::object n) { return Transform(x, n, 1, "ifft"); }, "x"_a, "n"_a = py::none(),
        "Inverse of fft: x[j] = (1/N) sum X[k] exp(+2 pi i jk/N), as numpy.fft.ifft; N a power of two.");
  m.def("spectrum", &Spectrum, "x"_a, "rate"_a = 1.0, py::kw_only(), "window"_a = "rectangle",
        "Magnitude spectrum of a real series sampled at rate per unit (Hz for seconds).\n\n"
        "The series is weighted by the window (rectangle, triangle, cos2, gauss, hamming, blackman,\n"
        "blackman-harris, blackman-nuttall), padded with zeros to the next power of two N, and transformed.\n"
        "Returns Spectrum(frequency, magnitude) for lines 0..N/2; a sine of amplitude A on a line has\n"
        "magnitude A under the rectangle window.");
  m.def("dwt", &Dwt, "x"_a, "order"_a = 2, "levels"_a = 1, py::kw_only(), "mode"_a = "wrap",
        "Discrete wavelet transform with the orthonormal Daubechies filter of 2, 4 or 6 taps (order 1, 2, 3).\n\n"
        "len(x) must be a power of two; levels 1..log2(len(x)). mode says what lies before the signal: 'wrap'\n"
        "(periodic: exactly invertible), 'zero' or 'symmetric'. Returns [smooth, detail_levels, ..., detail_1]:\n"
        "the smooth block, then the detail blocks from the coarsest to the finest. Sums in extended precision.");
  m.def("idwt", &Idwt, "coeffs"_a, "order"_a = 2, py::kw_only(), "mode"_a = "wrap",
        "Inverse of dwt from the list it returns (exact in 'wrap' mode, the transposed filter bank otherwise).");
}

}  // namespace qel_python
