// Classic text files: line-oriented reading and writing with free-format
// numbers, as the object readers and writers of the libraries use them.
//
// A TTextFile is assigned a name, then opened for input (Reset) or output
// (Rewrite, Append), never both. Input is read through a 64 KiB buffer, so a
// character or a number costs no system call; files of any size and pipes work,
// and the reader stops at the end without blocking on further data.
//
// Reset skips a UTF-8 byte order mark at the start of the file.
//
// Lines. Writeln ends a line with CR LF. On input a line ends at CR, at CR LF,
// and at a lone LF (files written on Unix-like systems); SetLoneLFEndsLine
// (false) makes a lone LF an ordinary character for callers that must tell the
// two kinds of file apart. Eoln is true before a line end and at the end of the
// file; Eof is true once no character is left.
//
// Numbers. Read of an integer or a real skips every byte up to the blank
// (blanks, TABs, line ends, other control bytes), then takes the token up to
// the next such byte and converts the whole token:
//   integers  [+|-] digits, or [+|-] $hexdigits (hexadecimal fills the
//             type's width as two's complement: $FFFFFFFF reads as -1 into a
//             32-bit integer); a decimal value outside the type is an error;
//   reals     [+|-] digits [. digits] [E|e [+|-] digits], with at least one
//             digit before or after the point, converted with correct rounding;
//             an overflow is an error, an underflow gives a denormal or zero.
// When only white space is left before the end of the file the value is 0 and
// no error is raised, as the classic runtime does. Any other token raises
// EInOutError 106 after consuming it, so the caller may go on reading.
//
// Errors are EInOutError with the classic codes: 2/3/5 when opening fails, 100
// on a read failure, 101 when a write fails (disk full included; buffered data
// is written at the latest by Flush or Close, which report the failure), 102
// for a file never assigned, 103 for a file not open, 104/105 for the wrong
// direction, 106 for a bad number. The destructor closes an open file but
// cannot report a failed final write: call Close to learn of it.
//
// Rewrite replaces the file whole (see TAtomicFile): the output goes to a
// temporary file beside it, and only Close puts it in the file's place. A
// file destroyed before Close, or whose final write fails, leaves the old
// content untouched; an unclosed Rewrite is therefore lost, not half-written.
//
// An empty file name stands for standard input (Reset) or standard output
// (Rewrite, Append); those descriptors are never closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <qel/platform/streams/atomicfile.h>
#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {

class TTextFile {
 public:
  TTextFile() = default;
  explicit TTextFile(const std::string& FileName) { Assign(FileName); }
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;
  TTextFile(TTextFile&& Other) noexcept;
  TTextFile& operator=(TTextFile&& Other) noexcept;

  // Names the file; an open file is closed first.
  void Assign(const std::string& FileName);
  const std::string& FileName() const { return name_; }

  // Opening closes a file that is still open first.
  void Reset();    // existing file, for input
  void Rewrite();  // created or truncated, for output
  void Append();   // existing file, for output after its last byte
  void Close();    // raises 103 when not open, 101 when the final write fails
  void Flush();    // writes buffered output now

  bool IsOpen() const { return mode_ != Mode::Closed; }
  bool IsInput() const { return mode_ == Mode::Input; }
  bool IsOutput() const { return mode_ == Mode::Output; }

  bool LoneLFEndsLine() const { return lone_lf_ends_line_; }
  void SetLoneLFEndsLine(bool Value) { lone_lf_ends_line_ = Value; }

  // --- input ---
  bool Eof();
  bool Eoln();
  // Skip blanks, TABs and control bytes, line ends included, then report Eof.
  bool SeekEof();
  // Skip blanks, TABs and control bytes other than line ends, then report Eoln.
  bool SeekEoln();

  // The next byte, line-end bytes included; at the end of the file the
  // classic end-of-file character #26 (Ctrl-Z) and nothing is consumed.
  void Read(char& C);
  // The rest of the current line, without its line end (which is not consumed).
  void Read(std::string& S);
  void Read(int32_t& Value);
  void Read(int64_t& Value);
  void Read(double& Value);
  void Read(long double& Value);
  // Skips the rest of the current line and its line end.
  void Readln();
  // Read, then skip the rest of the line: Readln(S) reads a whole line.
  template <class T>
  void Readln(T& Value) {
    Read(Value);
    Readln();
  }

  // --- output ---
  // Texts, characters, booleans ("TRUE"/"FALSE") and integers are written
  // right-aligned in at least Width characters.
  void Write(std::string_view S, int Width = 0);
  void Write(const std::string& S, int Width = 0) { Write(std::string_view(S), Width); }
  void Write(const char* S, int Width = 0) { Write(std::string_view(S), Width); }
  void Write(char C, int Width = 0) { Write(std::string_view(&C, 1), Width); }
  void Write(bool B, int Width = 0) { Write(std::string_view(B ? "TRUE" : "FALSE"), Width); }
  void Write(int V, int Width = 0) { WriteSigned(V, Width); }
  void Write(long V, int Width = 0) { WriteSigned(V, Width); }
  void Write(long long V, int Width = 0) { WriteSigned(V, Width); }
  void Write(unsigned V, int Width = 0) { WriteUnsigned(V, Width); }
  void Write(unsigned long V, int Width = 0) { WriteUnsigned(V, Width); }
  void Write(unsigned long long V, int Width = 0) { WriteUnsigned(V, Width); }
  // Reals as Str(V, Width, Decimals) formats them: Decimals >= 0 fixed-point,
  // Decimals < 0 the exponent form in Width characters. Without arguments the
  // classic default " 1.50000000000000E+0000" (23 characters).
  void Write(double V, int Width = 23, int Decimals = -1) { WriteReal(V, Width, Decimals); }
  void Write(long double V, int Width = 23, int Decimals = -1) { WriteReal(V, Width, Decimals); }

  // Ends the line with CR LF.
  void Writeln();
  // Write(Args...), then end the line: Writeln(x, 12, 4) writes x:12:4.
  template <class... Args>
  void Writeln(Args&&... A) {
    Write(std::forward<Args>(A)...);
    Writeln();
  }

 private:
  enum class Mode { Closed, Input, Output };

  void Open(Mode NewMode, int Flags, int StandardFd);
  void CloseQuietly() noexcept;
  void RequireInput();
  void RequireOutput();
  [[noreturn]] void Fail(int Code) const;

  // Input primitives: the next byte (0..255) or -1 at the end of the file.
  int Peek() { return in_pos_ < in_end_ ? static_cast<unsigned char>(buffer_[in_pos_]) : Fill(); }
  int Fill();
  bool IsLineEnd(int C) const { return C == '\r' || (C == '\n' && lone_lf_ends_line_); }
  // The first line-end byte in [Begin, End), or End.
  const char* FindLineEnd(const char* Begin, const char* End) const;
  void ConsumeLineEnd();
  // Skips white space and takes the next token; false at the end of the file.
  bool ReadToken();

  void Put(const char* Data, size_t Count);
  void PutPadded(std::string_view S, int Width);
  void WriteSigned(long long V, int Width);
  void WriteUnsigned(unsigned long long V, int Width);
  void WriteReal(long double V, int Width, int Decimals);

  std::string name_;
  bool assigned_ = false;
  Mode mode_ = Mode::Closed;
  int fd_ = -1;
  bool owns_fd_ = false;
  bool lone_lf_ends_line_ = true;
  std::unique_ptr<char[]> buffer_;
  size_t in_pos_ = 0;   // next unread byte of the input buffer
  size_t in_end_ = 0;   // bytes held by the input buffer
  bool at_end_ = false;  // the system reported the end of the input
  size_t out_len_ = 0;  // bytes waiting in the output buffer
  std::string token_;   // the last number token read
  std::unique_ptr<TAtomicFile> replacing_;  // the output of Rewrite until Close
};

}  // namespace QEL_platform
