/*
 * Formats a recorded load failure as text. Records a failure into an optional TLoadError and
 * always answers false, so a loader can return the call directly.
 */
#include <qel/base/qelbase/loaderror.h>

namespace QEL_qelbase {

std::string TLoadError::Message() const {
  std::string place;
  if (Line >= 0)
    place = ":" + std::to_string(Line);
  else if (Offset >= 0)
    place = ":@" + std::to_string(Offset);
  return FileName + place + ": " + Reason;
}

bool LoadFailed(TLoadError* Error, const std::string& FileName, int64_t Line, int64_t Offset,
                const std::string& Reason) {
  if (Error != nullptr) {
    Error->FileName = FileName;
    Error->Line = Line;
    Error->Offset = Offset;
    Error->Reason = Reason;
  }
  return false;
}

}  // namespace QEL_qelbase
