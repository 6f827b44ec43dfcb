// The frame every qel library shares: components owned by components, the
// error family, and the progress hook of long computations.
#include <iostream>
#include <memory>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/system/system.h>

using namespace QEL_qelbase;

namespace {

void ShowProgress(int32_t count) { std::cout << "  step " << count << "\n"; }

// A stand-in for a long computation: one progress report per outer step,
// and it stops when the application raises the abort flag.
bool LongComputation(int steps) {
  AbortMathProc = false;
  for (int i = 0; i < steps && !AbortMathProc; ++i) ReportProgress();
  return !AbortMathProc;
}

}  // namespace

int main() {
  // The owner frees what it owns: no explicit delete of `child`.
  auto owner = std::make_unique<QEL_platform::TComponent>();
  auto* child = new QEL_platform::TComponent(owner.get());
  child->SetName("Vec1");

  try {
    throw EQELVectorError(ComponentMessage(child, kNotEnoughMemory));
  } catch (const EQELError& e) {  // catches the errors of every library module
    std::cout << "caught: " << e.Message() << "\n";
  }

  ProcStat = 0;
  MathFeedBackProc = ShowProgress;
  bool finished = LongComputation(3);
  std::cout << "finished: " << std::boolalpha << finished << "\n";
  MathFeedBackProc = nullptr;

  std::cout << "e to 10 places: " << QEL_platform::Str(QEL_univconst::uc_e, 0, 10) << "\n";
  std::cout << "ln 1000! = " << QEL_univconst::uc_LnFactorial[1000] << "\n";
}
