// Records of delimited text: the one tokenizer behind the numeric-table reader
// and the CSV import of the data table.
//
// TRecordReader splits a byte stream into records of cells. Cells are apart by
// one separator character (comma, semicolon, TAB, ...) or, with kBlanks, by runs
// of blanks and TABs. The quoting of RFC 4180 is honoured in every mode: a cell
// that begins with a double quote runs to the next lone quote, "" inside it is
// one quote, and separators and line breaks inside it are text (kept verbatim,
// CR LF included). Unquoted cells lose their leading and trailing blanks; a
// quote inside an unquoted cell is an ordinary character. Lines end at LF,
// CR LF or a lone CR; a UTF-8 byte order mark at the start is skipped;
// lines holding only blanks are skipped; with Comments on,
// "#" outside quotes starts a comment that runs to the end of the line.
//
// A separator of 0 is detected from the first record that is not a comment:
// a semicolon outside quotes picks the semicolon (so decimal commas never split
// cells), else a comma picks the comma, else runs of blanks and TABs.
//
// Memory stays bounded whatever the input: the reader holds one block of input
// (a larger look-ahead of at most kDetectWindow bytes only while detecting the
// separator), a cell may not exceed kMaxCellBytes and a record not kMaxRecordCells
// cells. Control bytes other than TAB, CR and LF are refused as binary input.
// Every failure raises EQELDataTableError as "<source>: line L, column C: text",
// where C counts cells from 1; the reader is unusable afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qel/base/qelbase/errors.h>

namespace QEL_datatable {

using QEL_qelbase::EQELDataTableError;

constexpr size_t kMaxCellBytes = 65536;
constexpr int kMaxRecordCells = 1 << 20;
constexpr size_t kDetectWindow = 1 << 20;

// Fills Buffer with up to Size bytes and returns the count; 0 at the end.
// Raises on a read failure.
using TReadBlock = std::function<size_t(char* Buffer, size_t Size)>;

class TRecordReader {
 public:
  static constexpr char kBlanks = ' ';  // separator: runs of blanks and TABs

  TRecordReader(TReadBlock Read, std::string SourceName);

  // 0 until detected; kBlanks, or the separator character.
  char Separator() const { return separator_; }
  void SetSeparator(char Value) { separator_ = Value; }
  bool Comments = true;

  // Reads the next record; false at the end of the input.
  bool Next();
  int Count() const { return count_; }
  const std::string& Cell(int Index) const { return cells_[static_cast<size_t>(Index)]; }  // 0-based
  bool Quoted(int Index) const { return quoted_[static_cast<size_t>(Index)] != 0; }
  int64_t Line() const { return record_line_; }  // the line the record starts on

  // Raises EQELDataTableError in the reader's shape.
  [[noreturn]] void Fail(int64_t Line, int Column, const std::string& Text) const;

 private:
  int Peek() { return pos_ < end_ ? static_cast<unsigned char>(buffer_[pos_]) : Refill(); }
  int Refill();
  // Makes at least Want bytes from the current position visible if the input
  // has them; false when it ends first.
  bool Ensure(size_t Want);
  void SkipLineEnd(int C);  // C is CR or LF at the current position
  void SkipRestOfLine();
  void SkipBlanks();
  bool IsBlank(int C) const { return C == ' ' || (C == '\t' && separator_ != '\t'); }
  char DetectSeparator();
  void BuildStopTables();
  void TakeRun(std::string& Cell, int Column, const std::array<bool, 256>& Stop);
  void ReadQuoted(std::string& Cell, int Column);
  void ReadPlain(std::string& Cell, int Column);
  void CheckByte(int C, int Column) const;

  TReadBlock read_;
  std::string source_;
  std::vector<char> buffer_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  bool started_ = false;  // the byte order mark is looked for once
  char separator_ = 0;
  int64_t line_ = 1, record_line_ = 0;
  int count_ = 0;
  std::vector<std::string> cells_;
  std::vector<uint8_t> quoted_;
  // The bytes that end a run of cell text, for the separator and comment
  // setting they were built for.
  std::array<bool, 256> stop_quoted_{}, stop_plain_{};
  char tables_for_ = 0;
  bool tables_comments_ = true;
};

// The block reader of a file, "-" standing for standard input. Refuses
// directories and unreadable files with a message naming the file; the
// descriptor is closed when the last copy of the reader goes.
TReadBlock OpenReadBlock(const std::string& FileName);

// Whether a cell stands for a missing value: empty, "NA" or "NaN" (any case).
bool IsMissingMark(const std::string& Cell);

// "standard input" for "-", else the name itself.
std::string SourceNameOf(const std::string& FileName);

}  // namespace QEL_datatable
