// Text files: the header of ASC data files, appending and counting lines,
// words and searches, and the kind of a text file by its first bytes.
//
// The file forms open files through the platform's text-file layer and let
// its input/output error (EInOutError) propagate when a file cannot be
// opened or read; they report everything else through their results.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/strlist/strlist.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_filesys {

// The kind of a text file as its byte-order mark (or RTF signature) tells it.
enum TTextfileType {
  tftUnicode_le,
  tftUnicode_be,
  tftUnicode4_le,
  tftUnicode4_be,
  tftRTF,
  tftUTF8,
  tftUnknown,
};

// Feedback events for the library's users; nothing in this module calls them.
using TNumericFeedback = std::function<void(QEL_platform::TObject* Sender, double num)>;
using TStringFeedback = std::function<void(QEL_platform::TObject* Sender, const std::string& msg)>;

// ---- The ASC header -------------------------------------------------------
//
// An ASC data file starts with four header lines: a free comment, the number
// of columns, the number of rows (each count optionally followed by white
// space and a remark) and three flag words TRUE/FALSE (row attributes,
// column names, row names; no blank needed between them, case ignored),
// optionally a fourth word and a remark. The result is 0 on success, else
//   255  line 2 holds no readable integer
//   254  line 3 holds no readable integer
//   253  a flag word is neither TRUE nor FALSE (the flags after it unread)
//   252  no longer returned: the file form used it for LF-only files,
//        which it now reads like the stream form (CR LF or LF alone);
//        the name stays for callers that test for it
// FourthFlag is true when a fourth word TRUE follows the three flags.
enum : int32_t { ascOk = 0, ascLFOnly = 252, ascBadFlag = 253, ascBadRows = 254, ascBadColumns = 255 };

// The file form: a missing file raises the platform's input/output error;
// otherwise as the stream form. An empty count line at the end reads as 0.
int32_t ReadHeaderOfASC(const std::string& FileName, std::string& Comment, int32_t& NrColumns, int32_t& NrRows,
                        bool& RowAttribs, bool& ColNames, bool& RowNames, bool& FourthFlag);
// The stream form reads from the stream's position and leaves it after line
// 4 (after the line that failed, on failure). Lines may end in CR LF or LF
// alone, so 252 does not occur. A count line must begin (after blanks and
// TABs) with an integer in the 32-bit range that white space or the line end
// ends; anything else gives 255 or 254, except a count line missing at the
// end of the stream, which reads as 0 like the file form.
int32_t ReadHeaderOfASC(QEL_platform::TStream& Stream, std::string& Comment, int32_t& NrColumns,
                        int32_t& NrRows, bool& RowAttribs, bool& ColNames, bool& RowNames, bool& FourthFlag);

// ---- Lines and words --------------------------------------------------------

// Appends Line (each line of Lines) with CR LF to FileName, creating the file
// when it does not exist. An existing file is never truncated: when it cannot
// be opened for appending, the platform's input/output error is raised and
// the file is left as it was. The text is written with one request, so lines
// of concurrent writers do not interleave within one call.
void AppendToTextFile(const std::string& FileName, const std::string& Line);
void AppendToTextFile(const std::string& FileName, const QEL_platform::TStringList& Lines);

// The number of lines of an assigned text file (a last line without line end
// counts; an empty file has none); F is reset before and after counting.
int32_t CountLinesInTextFile(QEL_platform::TTextFile& F);
int32_t CountLinesInTextFile(const std::string& FileName);

// The next word of an open text file: characters from "!" up (bytes from 128
// too) after skipping blanks and control characters; the character that ends
// the word is consumed. "" at the end of the file.
std::string ReadNextWordInTextFile(QEL_platform::TTextFile& F);

// The 1-based offset of the first occurrence of Text in the file's text
// without line ends, when it lies within the first MaxChars characters;
// else 0. IgnoreCase compares ASCII letters without case. An empty Text is
// never found.
int32_t DetectStringInFile(const std::string& FileName, const std::string& Text, bool IgnoreCase,
                           int32_t MaxChars);
// The position of Text in the first line that holds it, with Line that line;
// 0 (Line empty) when no line does. IgnoreCase compares with the Latin-1
// (Windows-1252) case table.
int32_t FindFirstMatchInTextFile(const std::string& FileName, const std::string& Text, bool IgnoreCase,
                                 std::string& Line);

// The kind of FileName by its first bytes: EF BB BF UTF-8, FF FE 00 00 and
// 00 00 FE FF UTF-32 (files of at least 4 bytes), FF FE and FE FF UTF-16,
// "{\r" RTF, else tftUnknown.
TTextfileType CheckTextFileType(const std::string& FileName);

}  // namespace QEL_filesys
