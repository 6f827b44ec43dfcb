// The error family of the libraries.
//
// EQELError is the root of every library error; each module raises its own
// subclass, so a handler can catch all library errors or one module's. All of
// them carry only a message. EQELSLineError (straight lines) deliberately
// stands outside the family and derives from the platform's Exception.
//
// Messages are plain concatenations in one of four shapes; the helpers below
// build the first two so every module words them alike:
//   component:  Component "<name>": <text>   (the class name when unnamed)
//   routine:    <routine>: <text>
//   class:      <class>[.<operation>]: <text>
//   bare:       <text>
#pragma once

#include <string>

#include <qel/platform/classes/classes.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_qelbase {

using QEL_platform::Exception;

class EQELError : public Exception {
  using Exception::Exception;
};

#define QEL_DECLARE_ERROR(Name) \
  class Name : public EQELError { \
    using EQELError::EQELError; \
  }

QEL_DECLARE_ERROR(EQELColArrayError);
QEL_DECLARE_ERROR(EQELStringlError);
QEL_DECLARE_ERROR(EQELFileSysError);
QEL_DECLARE_ERROR(EQELDStructError);
QEL_DECLARE_ERROR(EQELCpuIdError);
QEL_DECLARE_ERROR(EQELMath1Error);
QEL_DECLARE_ERROR(EQELComplexError);
QEL_DECLARE_ERROR(EQELVectorError);
QEL_DECLARE_ERROR(EQELMatrixError);
QEL_DECLARE_ERROR(EQELDataTableError);
QEL_DECLARE_ERROR(EQELStatisError);
QEL_DECLARE_ERROR(EQELMath2Error);
QEL_DECLARE_ERROR(EQELFourierError);
QEL_DECLARE_ERROR(EQELWaveletError);
QEL_DECLARE_ERROR(EQELGeoBasicsError);
QEL_DECLARE_ERROR(EQELGeoDBError);
QEL_DECLARE_ERROR(EQELGeoMapError);

#undef QEL_DECLARE_ERROR

class EQELSLineError : public Exception {
  using Exception::Exception;
};

// "Component \"" + name + "\": " + text; an unnamed component is named by
// its class ("TMatrix").
std::string ComponentMessage(const QEL_platform::TComponent* Component, const std::string& Text);
// Routine + ": " + text
std::string RoutineMessage(const std::string& Routine, const std::string& Text);

// The words of a failed storage request, raised in the component shape.
inline constexpr const char* kNotEnoughMemory = "not enough memory on heap";

}  // namespace QEL_qelbase
