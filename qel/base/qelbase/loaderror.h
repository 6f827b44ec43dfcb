// Why a loader refused its input.
//
// The loaders of the libraries keep their plain form, which answers true or
// false and leaves the object unchanged on failure. Each also takes an
// optional TLoadError*: when the load fails it is filled with the file, the
// place and the cause, so a program can tell its user what to mend. The
// place is a 1-based line for text files and a 0-based byte offset for
// binary ones; the one not known stays at -1. Every loader also has an
// ...OrThrow form that raises the module's error with Message() as text.
//
// A successful load clears the record (Failed() is false afterwards).
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include <qel/base/qelbase/errors.h>

namespace QEL_qelbase {

struct TLoadError {
  std::string FileName;
  int64_t Line = -1;    // 1-based line of a text file, -1 when not known
  int64_t Offset = -1;  // 0-based byte offset in a binary file, -1 when not known
  std::string Reason;   // empty while nothing failed

  bool Failed() const { return !Reason.empty(); }
  void Clear() { *this = TLoadError{}; }

  // "FILE:LINE: reason", "FILE:@OFFSET: reason" or "FILE: reason".
  std::string Message() const;
};

// Fills *Error (when not null) and answers false, so that a loader can
// write `return LoadFailed(Error, file, line, -1, "...")`.
bool LoadFailed(TLoadError* Error, const std::string& FileName, int64_t Line, int64_t Offset,
                const std::string& Reason);

// Raises E with the message of a failed load; does nothing when Ok.
template <typename E>
void ThrowIfLoadFailed(bool Ok, const TLoadError& Error) {
  if (!Ok) throw E(Error.Failed() ? Error.Message() : Error.FileName + ": cannot be loaded");
}

// The frame of a file loader: runs Read(Line), which answers "" when the
// load succeeded and otherwise why not, and may set the 1-based Line of the
// fault (it starts at -1). Errors of the file layer (a file that cannot be
// opened or read) and exhausted memory become reasons too. Fills *Error
// (when given; cleared on success) and answers whether the load succeeded.
template <typename F>
bool RunLoad(const std::string& FileName, TLoadError* Error, F&& Read) {
  std::string why;
  int64_t line = -1;
  try {
    why = Read(line);
  } catch (const Exception& e) {
    why = e.Message(), line = -1;
  } catch (const std::bad_alloc&) {
    why = kNotEnoughMemory, line = -1;
  } catch (const std::length_error&) {
    why = kNotEnoughMemory, line = -1;
  }
  if (!why.empty()) return LoadFailed(Error, FileName, line, -1, why);
  if (Error != nullptr) Error->Clear();
  return true;
}

}  // namespace QEL_qelbase
