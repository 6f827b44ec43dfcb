// The platform's exception family.
//
// Every error the libraries raise derives from Exception, which carries one
// message string and nothing else. The classes below it are the platform's own
// failures: conversions, streams, and the I/O errors of text and untyped files,
// which carry the classic numeric I/O error code beside the message.
#pragma once

#include <exception>
#include <string>

namespace QEL_platform {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// An assignment between incompatible persistent objects, or a bad conversion.
class EConvertError : public Exception {
  using Exception::Exception;
};

// Floating-point domain errors raised by library functions (a logarithm of a
// non-positive number and the like).
class EMathError : public Exception {
  using Exception::Exception;
};

class EInvalidArgument : public EMathError {
  using EMathError::EMathError;
};

// A storage request that could not be met.
class EOutOfMemory : public Exception {
  using Exception::Exception;
};

// Index out of the bounds of a list.
class EListError : public Exception {
  using Exception::Exception;
};

// Stream failures: short reads and writes, files that cannot be opened.
class EStreamError : public Exception {
  using Exception::Exception;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};

// The error of text and untyped files. The codes are the classic ones:
//   2 file not found, 3 path not found, 5 access denied, 100 read past the end,
//   101 write failed, 102 file not assigned, 103 file not open,
//   104 not open for input, 105 not open for output, 106 invalid number.
// An operating-system failure without a better code carries errno.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int error_code)
      : Exception(std::move(message)), ErrorCode(error_code) {}
  int ErrorCode;
};

enum IOErrorCode : int {
  ioFileNotFound = 2,
  ioPathNotFound = 3,
  ioAccessDenied = 5,
  ioReadPastEnd = 100,
  ioWriteFailed = 101,
  ioNotAssigned = 102,
  ioNotOpen = 103,
  ioNotOpenForInput = 104,
  ioNotOpenForOutput = 105,
  ioInvalidNumber = 106,
};

// Raises EInOutError with a message naming the code and, if given, the file.
[[noreturn]] void RaiseInOutError(int error_code, const std::string& file_name = "");

// Maps an errno value from a failed open or I/O call to an I/O error code.
int IOErrorFromErrno(int err);

}  // namespace QEL_platform
