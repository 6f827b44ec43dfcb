/*
 * Holds the version string and shared math-procedure state, and builds messages prefixed with a
 * quoted component name (empty for a null component) or a routine name.
 */
#include <qel/base/qelbase/qelbase.h>

namespace QEL_qelbase {

const char* const LibraryVersion = "0.1.0";

int32_t ProcStat = 0;
TMathFeedBackProc MathFeedBackProc = nullptr;
bool AbortMathProc = false;

std::string ComponentMessage(const QEL_platform::TComponent* Component, const std::string& Text) {
  return "Component \"" + (Component != nullptr ? Component->Name() : std::string()) + "\": " + Text;
}

std::string RoutineMessage(const std::string& Routine, const std::string& Text) { return Routine + ": " + Text; }

}  // namespace QEL_qelbase
