// Opening files for the classic file types, with the classic error codes.
//
// OpenFile opens FileName with the given open(2) flags (close-on-exec added,
// new files get mode 0666 less the umask) and refuses directories. On failure
// it returns -1 and sets ErrorCode: 2 file not found, 3 path not found (a
// missing directory on the way), 5 access denied or a directory, otherwise the
// system's error number. OpenFileOrRaise raises EInOutError instead.
#pragma once

#include <string>

namespace QEL_platform {

int OpenFile(const std::string& FileName, int Flags, int& ErrorCode);
// The classic code of an open of FileName that failed with errno Err.
int OpenErrorCode(const std::string& FileName, int Err);
int OpenFileOrRaise(const std::string& FileName, int Flags);

}  // namespace QEL_platform
