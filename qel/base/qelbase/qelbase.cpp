#include <qel/base/qelbase/qelbase.h>

namespace QEL_qelbase {

const char* const LibraryVersion = "0.1.0";

int32_t ProcStat = 0;
TMathFeedBackProc MathFeedBackProc = nullptr;
bool AbortMathProc = false;

std::string ComponentMessage(const QEL_platform::TComponent* Component, const std::string& Text) {
  // A component without a name is named by its class, so that a message
  // always says which object failed.
  std::string Name;
  if (Component != nullptr) Name = Component->Name().empty() ? Component->ClassName() : Component->Name();
  return "Component \"" + Name + "\": " + Text;
}

std::string RoutineMessage(const std::string& Routine, const std::string& Text) { return Routine + ": " + Text; }

}  // namespace QEL_qelbase
