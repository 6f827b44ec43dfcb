// Process-wide progress and abort hooks shared by every long computation.
//
// Progress: after each outer step a computation calls ReportProgress(), which
// adds 1 to ProcStat and then, if MathFeedBackProc is set, calls it with the
// new count. The library never resets ProcStat except at start-up; a caller
// wanting a per-operation count sets it to 0 first.
//
// Abort: an abortable computation clears AbortMathProc when it starts, tests
// it before each step, stops once it is true and returns !AbortMathProc. Only
// the application sets it, typically from MathFeedBackProc.
//
// These are plain variables without locking: one computation at a time.
#pragma once

#include <cstdint>

namespace QEL_qelbase {

using TMathFeedBackProc = void (*)(int32_t Count);

extern int32_t ProcStat;
extern TMathFeedBackProc MathFeedBackProc;
extern bool AbortMathProc;

inline void ReportProgress() {
  // Wraps instead of overflowing: a counter must never be undefined behaviour.
  ProcStat = static_cast<int32_t>(static_cast<uint32_t>(ProcStat) + 1u);
  if (MathFeedBackProc != nullptr) MathFeedBackProc(ProcStat);
}

}  // namespace QEL_qelbase
