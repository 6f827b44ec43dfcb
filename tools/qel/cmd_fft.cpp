// qel fft: the magnitude spectrum of a series of real samples, computed by
// TFastFourier. Prints "frequency<TAB>magnitude" for lines 0..N/2; with
// --png also draws the spectrum on a linear or decibel axis.
//
// The transform needs 2^m samples: a series of another length is padded with
// zeros to the next power of two (said on stderr), which refines the line
// spacing but adds no information.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <qel/math/fourier/fourier.h>
#include <qel/platform/graphics/graphics.h>
#include <qel/platform/textfile/textfile_numbers.h>
#include <qel/platform/system/system.h>
#include "command.h"
#include "signal_input.h"

namespace qel_tool {

namespace {

using QEL_fourier::TFastFourier;
using QEL_platform::TCanvas;

// The plot area is 800 - 70 - 20 = 710 px wide and 420 - 20 - 50 = 350 px high inside these
// margins.
constexpr int kWidth = 800, kHeight = 420, kLeft = 70, kRight = 20, kTop = 20, kBottom = 50;

// Four significant digits keep the axis labels short, for example 0.0625 or 1.234e+04.
std::string Label(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", x);
  return buffer;
}

// The spectrum as a polyline; the decibel axis shows 20 log10(m/max) clamped
// at -120 dB.
void DrawSpectrum(const std::vector<double>& freq, const std::vector<double>& mag, bool db, const std::string& unit,
                  const std::string& out) {
  QEL_platform::TBitmap bmp(kWidth, kHeight);
  TCanvas& c = bmp.Canvas();
  c.Font().SetName("DejaVu Sans");
  c.Font().SetSize(8);
  // The largest magnitude sets 0 dB and the top of the linear axis. Run always passes at least one
  // line.
  const double top = *std::max_element(mag.begin(), mag.end());
  auto value = [&](double m) {
    if (!db) return m;
    // A magnitude equal to the top is 0 dB, and one tenth of the top is -20 dB. A zero magnitude,
    // or an all-zero spectrum, is drawn at -120 dB.
    return top > 0 && m > 0 ? std::max(-120.0, 20 * std::log10(m / top)) : -120.0;
  };
  double lo = db ? -120.0 : 0.0, hi = db ? 0.0 : (top > 0 ? top : 1.0);
  if (db) {
    lo = 0;
    for (double m : mag) lo = std::min(lo, value(m));
    // The bottom of the axis is rounded down to a multiple of 20 dB, so a minimum of -47 dB gives
    // -60. If every line is at 0 dB, the axis still spans -20..0.
    lo = std::floor(lo / 20) * 20;
    if (lo == 0) lo = -20;
  }
  const double fmax = freq.back() > 0 ? freq.back() : 1.0;
  const int w = kWidth - kLeft - kRight, h = kHeight - kTop - kBottom;
  auto px = [&](double f) { return kLeft + int(std::lround(f / fmax * w)); };
  // The value lo maps to the bottom edge of the plot and hi to the top edge.
  auto py = [&](double v) { return kTop + h - int(std::lround((v - lo) / (hi - lo) * h)); };

  c.Pen().SetColor(0xC0C0C0);
  // Five grid lines at quarters of each axis, each labelled with its value.
  for (int k = 0; k <= 4; ++k) {
    const double v = lo + (hi - lo) * k / 4;
    c.MoveTo(kLeft, py(v));
    c.LineTo(kLeft + w, py(v));
    const std::string t = Label(v);
    c.TextOut(kLeft - 6 - c.TextWidth(t), py(v) - c.TextHeight(t) / 2, t);
    const double f = fmax * k / 4;
    c.MoveTo(px(f), kTop);
    c.LineTo(px(f), kTop + h);
    const std::string s = Label(f);
    c.TextOut(px(f) - c.TextWidth(s) / 2, kTop + h + 6, s);
  }
  c.Pen().SetColor(0x000000);
  c.Brush().SetStyle(QEL_platform::bsClear);
  c.Rectangle(kLeft, kTop, kLeft + w + 1, kTop + h + 1);
  const std::string xTitle = "frequency" + unit, yTitle = db ? "magnitude (dB)" : "magnitude";
  c.TextOut(kLeft + w / 2 - c.TextWidth(xTitle) / 2, kTop + h + 26, xTitle);
  c.TextOut(4, 2, yTitle);
  c.Pen().SetColor(0xA04000);  // blue: red is the lowest byte
  std::vector<QEL_platform::TPoint> line;
  for (size_t k = 0; k < mag.size(); ++k) line.push_back({px(freq[k]), py(value(mag[k]))});
  // A lone point is doubled so that the polyline has two points.
  if (line.size() == 1) line.push_back(line.front());
  line.push_back(line.back());  // the last point of a polyline is not drawn
  c.Polyline(line);
  QEL_platform::SavePNGToFile(bmp, out);
}

int Run(const Args& args) {
  std::string file, png, windowName = "rectangle";
  double rate = 0;
  bool db = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--window" && k + 1 < args.size()) {
      windowName = args[++k];
    } else if (a == "--rate" && k + 1 < args.size()) {
      // The rate must be finite and above zero; without --rate, frequencies stay in cycles per
      // sample.
      if (!QEL_platform::ParseRealToken(args[++k], rate) || !(rate > 0) || !std::isfinite(rate))
        return UsageError("fft: --rate needs a positive number (samples per second)");
    } else if (a == "--png" && k + 1 < args.size()) {
      png = args[++k];
    } else if (a == "--db") {
      db = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("fft: unknown option '" + a + "'");
    } else if (!file.empty()) {
      return UsageError("fft takes one FILE");
    } else {
      file = a;
    }
  }
  if (file.empty()) return UsageError("fft needs a FILE ('-' for standard input)");
  QEL_fourier::TFastFourierWgtWin window;
  // The window is checked before the file is read, so a wrong name fails without reading any
  // input.
  if (!QEL_fourier::WindowFromName(windowName.c_str(), window))
    return UsageError("fft: unknown window '" + windowName +
                      "' (rectangle, triangle, cos2, gauss, hamming, blackman, blackman-harris, blackman-nuttall)");

  std::vector<double> x;
  std::string error;
  if (!ReadSignal(file, x, error)) {
    std::cerr << "qel fft: " << error << "\n";
    return 1;
  }
  if (x.size() > size_t(TFastFourier::MaxSpectrumSize)) {
    std::cerr << "qel fft: " << x.size() << " values; at most " << TFastFourier::MaxSpectrumSize << "\n";
    return 1;
  }
  // n is the smallest power of two not below the sample count; for example, 1000 samples give
  // 1024. An empty series gives 1.
  int32_t n = 1;
  while (size_t(n) < x.size()) n *= 2;
  if (size_t(n) != x.size())
    std::cerr << "qel fft: " << x.size() << " values padded with zeros to " << n << "\n";

  std::vector<double> freq, mag;
  try {
    TFastFourier f;
    f.SetNumData(n);
    // Sample i goes to slot 2*i of Data(), and DataChanged is called only after all writes are
    // done.
    for (size_t i = 0; i < x.size(); ++i) f.Data()[2 * i] = x[i];
    f.DataChanged();
    f.SetWgtWin(window);
    f.Transform();
    // Without a rate the frequencies are in cycles per sample.
    const double interval = rate > 0 ? 1 / rate : 1.0;
    for (int32_t k = 0; k <= n / 2; ++k) {
      freq.push_back(k == 0 ? 0.0 : f.FreqOfLine(k, interval));
      mag.push_back(f.GetMagnitude(k));
    }
  } catch (const QEL_platform::Exception& e) {
    std::cerr << "qel fft: " << e.what() << "\n";
    return 1;
  }
  std::string text;
  for (size_t k = 0; k < freq.size(); ++k) text += QEL_platform::ShortestStr(freq[k]) + "\t" + QEL_platform::ShortestStr(mag[k]) + "\n";
  std::fputs(text.c_str(), stdout);
  // The picture is drawn after the text is printed, so a failing PNG still leaves the listing on
  // standard output but returns 1.
  if (!png.empty()) {
    try {
      DrawSpectrum(freq, mag, db, rate > 0 ? " (Hz)" : " (cycles per sample)", png);
    } catch (const QEL_platform::Exception& e) {
      std::cerr << "qel fft: " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

const CommandRegistrar fft_command(
    {"fft", "fft [--window NAME] [--rate HZ] [--png OUT.png [--db]] FILE",
     "magnitude spectrum of a series: frequency and magnitude per line", Run});

}  // namespace

}  // namespace qel_tool
