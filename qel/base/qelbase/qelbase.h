// The shared frame of all qel libraries: the error family, the shared
// enumerations, arrays, records and event types, the enum-name and language
// tables and the progress and abort hooks. Include this one header. The text
// labels, cross hairs and drawing helpers, which store themselves in the
// tagged text format, sit above the streams in base/drawing.
//
// Start-up and shut-down: every piece of process-wide state here is
// constant-initialised (ProcStat = 0, MathFeedBackProc = null,
// AbortMathProc = false), so it is in place before any code of any library
// runs and no load order can observe it uninitialised.
#pragma once

#include <qel/base/qelbase/errors.h>
#include <qel/base/qelbase/hooks.h>
#include <qel/base/qelbase/languages.h>
#include <qel/base/qelbase/types.h>
#include <qel/base/qelbase/xmlnames.h>
#include <qel/base/univconst/univconst.h>

namespace QEL_qelbase {

// The version of the libraries, "major.minor.patch".
extern const char* const LibraryVersion;

}  // namespace QEL_qelbase
