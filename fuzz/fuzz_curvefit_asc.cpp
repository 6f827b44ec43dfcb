// TCurveFit.ImportASC on arbitrary files: it ends, reports a code it knows,
// raises only the column-count error, and leaves the fit exactly as it was
// unless the whole file was read.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <qel/math/fit/curvefit.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_curvefit_asc_" + std::to_string(getpid()) + ".asc";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  QEL_math2::TCurveFit cf;
  cf.EnterStatValue(1.5, -2);
  cf.EnterStatValue(3, 4);
  int32_t rc;
  try {
    rc = cf.ImportASC(path);
  } catch (const QEL_math2::EQELMath2Error&) {
    rc = 1;  // the column count is not 2
  }
  if (rc == 0) {
    for (int32_t i = 1; i <= cf.NumData(); ++i)
      if (!std::isfinite(cf.GetDataX(i)) || !std::isfinite(cf.GetDataY(i))) abort();
    if (cf.NumData() > static_cast<int32_t>(size)) abort();
    return 0;
  }
  if (rc != 1 && rc != -7 && rc != 250 && rc != 251 && (rc < 252 || rc > 255)) abort();
  if (cf.NumData() != 2 || cf.GetDataX(1) != 1.5 || cf.GetDataY(2) != 4 || cf.GetMeanX() != 2.25) abort();
  return 0;
}
