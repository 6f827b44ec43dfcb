/*
 * Reads the four-line ASC header, appends CR LF lines, counts lines, reads words, searches text
 * files and classifies files by their first bytes. The file form of the header reader opens the
 * file only to surface the platform's error. It then hands a stream to the stream form, which
 * parses each count with ParseCount and the flag line with ParseASCFlags. Appending and type
 * detection use raw descriptors; counting, word reading and searching go through TTextFile.
 */
#include <qel/base/filesys/filesys_text.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <qel/base/filesys/filesys_internal.h>
#include <qel/base/streams/streams_io.h>
#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_search.h>
#include <qel/base/stringl/stringl_trim.h>

namespace QEL_filesys {

using QEL_platform::EInOutError;
using QEL_platform::TTextFile;

namespace {

// Line 4 of the header: three flag words and an optional fourth. TABs count
// as blanks.
int32_t ParseASCFlags(std::string Line, bool& RowAttribs, bool& ColNames, bool& RowNames, bool& FourthFlag) {
  RowAttribs = ColNames = RowNames = FourthFlag = false;
  Line = QEL_stringl::StripLTBlanks(QEL_stringl::UpperCase(QEL_stringl::ReplaceCharInString(Line, '\t', ' ')));
  for (bool* flag : {&RowAttribs, &ColNames, &RowNames}) {
    // Words match as prefixes with nothing required between them, so "TRUEFALSETRUE" gives true,
    // false, true. Because all flags are cleared first, a bad word leaves the later flags false.
    if (Line.compare(0, 4, "TRUE") == 0) {
      *flag = true;
      Line.erase(0, 4);
    } else if (Line.compare(0, 5, "FALSE") == 0) {
      Line.erase(0, 5);
    } else {
      return ascBadFlag;
    }
    Line = QEL_stringl::StripLTBlanks(Line);
  }
  FourthFlag = Line.compare(0, 4, "TRUE") == 0;
  return ascOk;
}

// A count line of the stream form: blanks and TABs, an optional sign, digits
// in the 32-bit range, then white space or the end of the line.
bool ParseCount(const std::string& Line, int32_t& Value) {
  size_t i = Line.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  bool negative = false;
  if (Line[i] == '+' || Line[i] == '-') negative = Line[i++] == '-';
  int64_t magnitude = 0;
  size_t first = i;
  for (; i < Line.size() && Line[i] >= '0' && Line[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (Line[i] - '0');
    // The limit INT32_MAX + 1 still admits -2147483648 but stops long digit runs early, so
    // magnitude cannot overflow; "99999999999" fails at its tenth digit.
    if (magnitude > int64_t{INT32_MAX} + 1) return false;
  }
  // No digits at all, or digits followed by anything but a blank or TAB (as in "2x" or "3.5"), are
  // rejected.
  if (i == first || (i < Line.size() && Line[i] != ' ' && Line[i] != '\t')) return false;
  // Only the negative side may reach INT32_MAX + 1: "2147483648" fails here, while "-2147483648"
  // passes.
  if (!negative && magnitude > INT32_MAX) return false;
  Value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// Writes all of Text to the end of FileName, creating it if needed.
void AppendText(const std::string& FileName, const std::string& Text) {
  // O_APPEND without O_TRUNC keeps existing content and places every write at the end of the file.
  int fd = open(FileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) detail::RaiseErrno(FileName);
  size_t done = 0;
  while (done < Text.size()) {
    ssize_t n = write(fd, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin without making progress.
    if (n <= 0) {
      close(fd);
      QEL_platform::RaiseInOutError(QEL_platform::ioWriteFailed, FileName);
    }
    done += static_cast<size_t>(n);
  }
  // close can report a write error that write itself did not.
  if (close(fd) != 0) QEL_platform::RaiseInOutError(QEL_platform::ioWriteFailed, FileName);
}

}  // namespace

int32_t ReadHeaderOfASC(const std::string& FileName, std::string& Comment, int32_t& NrColumns, int32_t& NrRows,
                        bool& RowAttribs, bool& ColNames, bool& RowNames, bool& FourthFlag) {
  // Opened as a text file first for the platform's input/output error on a
  // missing or unreadable file; the header itself is read by the stream
  // form, so that both forms take CR LF and LF-only files alike.
  {
    TTextFile f(FileName);
    f.Reset();
    f.Close();
  }
  QEL_platform::TFileStream stream(FileName, QEL_platform::fmOpenRead);
  return ReadHeaderOfASC(stream, Comment, NrColumns, NrRows, RowAttribs, ColNames, RowNames, FourthFlag);
}

int32_t ReadHeaderOfASC(QEL_platform::TStream& Stream, std::string& Comment, int32_t& NrColumns,
                        int32_t& NrRows, bool& RowAttribs, bool& ColNames, bool& RowNames, bool& FourthFlag) {
  bool end = false;
  Comment = QEL_streams::ReadLnStream(Stream, end, 0);
  // A count line that the stream no longer holds reads as 0.
  auto read_count = [&](int32_t& Value) {
    std::string line = QEL_streams::ReadLnStream(Stream, end, 0);
    // Only a blank line that arrives with the end of the stream reads as 0. An earlier blank line,
    // as in "c\n\n3", goes to ParseCount and fails.
    if (end && line.find_first_not_of(" \t") == std::string::npos) {
      Value = 0;
      return true;
    }
    return ParseCount(line, Value);
  };
  // Each failure returns at once, so later outputs keep their prior values. For "c\n", both counts
  // read as 0 and the empty flag line gives ascBadFlag.
  if (!read_count(NrColumns)) return ascBadColumns;
  if (!read_count(NrRows)) return ascBadRows;
  return ParseASCFlags(QEL_streams::ReadLnStream(Stream, end, 0), RowAttribs, ColNames, RowNames, FourthFlag);
}

void AppendToTextFile(const std::string& FileName, const std::string& Line) { AppendText(FileName, Line + "\r\n"); }

void AppendToTextFile(const std::string& FileName, const QEL_platform::TStringList& Lines) {
  std::string text;
  for (int i = 0; i < Lines.Count(); ++i) text += Lines[i] + "\r\n";
  AppendText(FileName, text);
}

int32_t CountLinesInTextFile(TTextFile& F) {
  F.Reset();
  int32_t lines = 0;
  while (!F.Eof()) {
    F.Readln();
    // The count saturates at INT32_MAX instead of overflowing; the second Reset leaves F readable
    // from its start.
    if (lines < INT32_MAX) ++lines;
  }
  F.Reset();
  return lines;
}

int32_t CountLinesInTextFile(const std::string& FileName) {
  TTextFile f(FileName);
  int32_t lines = CountLinesInTextFile(f);
  f.Close();
  return lines;
}

std::string ReadNextWordInTextFile(TTextFile& F) {
  std::string word;
  char c = 0;
  while (!F.Eof()) {
    F.Read(c);
    // Comparing as unsigned char keeps bytes from 128 up inside words instead of skipping them as
    // negative values.
    if (static_cast<unsigned char>(c) > ' ') break;
  }
  // c stays at or below ' ' when the file ends before any word, including the 0 it starts with for
  // an empty file.
  if (static_cast<unsigned char>(c) <= ' ') return word;
  word += c;
  while (!F.Eof()) {
    F.Read(c);
    if (static_cast<unsigned char>(c) <= ' ') break;
    word += c;
  }
  return word;
}

int32_t DetectStringInFile(const std::string& FileName, const std::string& Text, bool IgnoreCase,
                           int32_t MaxChars) {
  const std::string needle = IgnoreCase ? QEL_stringl::LowerCase(Text) : Text;
  TTextFile f(FileName);
  f.Reset();
  int64_t count = 0;
  bool found = false;
  std::string line;
  // count holds the characters of earlier lines, with line ends excluded. For "abc" then "defGHI",
  // "GHI" adds 3 and then position 4, giving 7, which counts as found only when MaxChars is at
  // least 7.
  while (!f.Eof() && !found && count < MaxChars) {
    f.Readln(line);
    if (IgnoreCase) line = QEL_stringl::LowerCase(line);
    int p = QEL_stringl::Pos(needle, line);
    if (p == 0) {
      count += static_cast<int64_t>(line.size());
    } else {
      count += p;
      found = count <= MaxChars;
      if (!found) break;
    }
  }
  f.Close();
  // The cast is exact because a found count never exceeds MaxChars.
  return found ? static_cast<int32_t>(count) : 0;
}

int32_t FindFirstMatchInTextFile(const std::string& FileName, const std::string& Text, bool IgnoreCase,
                                 std::string& Line) {
  Line.clear();
  const std::string needle = IgnoreCase ? QEL_stringl::AnsiLowerCase(Text) : Text;
  TTextFile f(FileName);
  f.Reset();
  int32_t result = 0;
  std::string line;
  while (result == 0 && !f.Eof()) {
    f.Readln(line);
    // Pos gives a 1-based position or 0, so the first nonzero result ends the loop and keeps its
    // line.
    result = QEL_stringl::Pos(needle, IgnoreCase ? QEL_stringl::AnsiLowerCase(line) : line);
    if (result != 0) Line = line;
  }
  f.Close();
  return result;
}

TTextfileType CheckTextFileType(const std::string& FileName) {
  int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) detail::RaiseErrno(FileName);
  // The bytes start at zero, so a short file is compared against zeros; a two-byte FF FE file
  // would look like the UTF-32 mark without the got checks.
  unsigned char b[4] = {0, 0, 0, 0};
  size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = read(fd, b + got, sizeof b - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      // errno is restored after close so that the raised error reports the failed read.
      errno = err;
      detail::RaiseErrno(FileName);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return tftUTF8;
  // A file too short for a four-byte mark cannot be UTF-32.
  if (got == 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return tftUnicode4_le;
  if (got == 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return tftUnicode4_be;
  // The UTF-16 checks come after the UTF-32 ones because FF FE also begins the little-endian
  // UTF-32 mark.
  if (b[0] == 0xFF && b[1] == 0xFE) return tftUnicode_le;
  if (b[0] == 0xFE && b[1] == 0xFF) return tftUnicode_be;
  if (b[0] == '{' && b[1] == '\\' && b[2] == 'r') return tftRTF;
  return tftUnknown;
}

}  // namespace QEL_filesys
