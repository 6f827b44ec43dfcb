// The XML form shared by TIntMatrix, TMat3D and TMat4D: the tagged envelope
// with root "matrix" (the comment names the class), the extents as
// <numcols>, <numrows> and, as far as the array has them, <numplanes> and
// <numtimeslots>, then one <cell col=.. row=.. [plane=..] [timeslot=..]>
// per element, and the closing </matrix>. Values are written as the
// shortest decimal text that reads back to the same number.
//
// The reader collects the cells as they come (memory grows with the input,
// never with the announced extents) and accepts the form only when the
// cells cover every element exactly once, every extent is positive (an
// integer matrix may have 0 columns or rows) and every value is a number
// (for integer matrices a 32-bit integer), and an empty extent does not ask
// for storage the input does not justify; otherwise it reports false and
// the caller's array is left alone. DataID is not read back: the caller
// names the object it wants by its identifier.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <qel/base/qelbase/errors.h>
#include <qel/base/qelbase/loaderror.h>
#include <qel/math/matrix/mat4d_block.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/sysutils/guarded.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_matrix::detail {

// An array read from the XML form: extents (unused ones 1) and the values
// in flat order, columns fastest.
struct TXMLArray {
  TShape4D Shape;
  std::vector<double> Values;
};

// What the form of one class looks like.
struct TXMLKind {
  const char* ClassName;  // the comment's kind
  int Dims;               // 2, 3 or 4 extents
  bool Integers;          // a matrix of 32-bit integers (extents may be 0)
  bool EmptyAllowed = false;  // extents may be 0 for a class of real values too
};

// The lines of the form; Value(k) gives element k of the flat order.
std::vector<std::string> ArrayXMLLines(const TXMLKind& Kind, bool CreateHeader, int32_t Indent,
                                       const std::string& DataID, const TShape4D& Shape,
                                       const std::function<double(int64_t)>& Value);
void WriteXMLLines(QEL_platform::TStream& Stream, const std::vector<std::string>& Lines);
void WriteXMLLines(QEL_platform::TTextFile& File, const std::vector<std::string>& Lines);
// Creates or overwrites a text file with the lines; false when the file
// cannot be written.
[[nodiscard]] bool SaveLines(const std::string& FileName, const std::vector<std::string>& Lines);

using QEL_platform::Guarded;

// The object with identifier ID (any when empty) from the reader's
// position. The stream form goes back to where it started on failure.
[[nodiscard]] bool ReadArrayXML(QEL_platform::TStream& Stream, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out);
[[nodiscard]] bool ReadArrayXML(QEL_platform::TTextFile& File, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out);
// The file form reports why it failed in Error (when given): the 1-based
// line where the fault showed and the cause.
[[nodiscard]] bool LoadArrayXML(const std::string& FileName, const std::string& ID, const TXMLKind& Kind, TXMLArray& Out,
                                QEL_qelbase::TLoadError* Error = nullptr);

// The six XML members of a class Derived, which provides (and makes
// reachable to this base as a friend):
//   static constexpr TXMLKind kXMLKind;
//   std::vector<std::string> XMLLines(bool CreateHeader, int32_t Indent) const;
//   void TakeXML(TXMLArray& Array);  // takes over an array read successfully
// The writers raise the platform's errors; SaveAsXMLFile reports them as
// false. The readers take the object with identifier ID (any when empty)
// and give false, with the object unchanged, for anything but a complete,
// valid object.
template <typename Derived>
class TXMLForm {
 public:
  void WriteToXMLStream(QEL_platform::TStream& Stream, bool CreateHeader, int32_t Indent) const {
    WriteXMLLines(Stream, Self().XMLLines(CreateHeader, Indent));
  }
  void WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader, int32_t Indent) const {
    WriteXMLLines(File, Self().XMLLines(CreateHeader, Indent));
  }
  [[nodiscard]] bool SaveAsXMLFile(const std::string& FileName) const { return SaveLines(FileName, Self().XMLLines(true, 0)); }
  [[nodiscard]] bool ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& ID) {
    TXMLArray a;
    return Take(ReadArrayXML(Stream, ID, Derived::kXMLKind, a), a);
  }
  [[nodiscard]] bool ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& ID) {
    TXMLArray a;
    return Take(ReadArrayXML(File, ID, Derived::kXMLKind, a), a);
  }
  // Error, when given, receives the line and the cause of a failure
  // (loaderror.h); the ...OrThrow form raises EQELMatrixError with them.
  [[nodiscard]] bool LoadFromXMLFile(const std::string& FileName, const std::string& ID,
                                     QEL_qelbase::TLoadError* Error = nullptr) {
    TXMLArray a;
    return Take(LoadArrayXML(FileName, ID, Derived::kXMLKind, a, Error), a);
  }
  void LoadFromXMLFileOrThrow(const std::string& FileName, const std::string& ID) {
    QEL_qelbase::TLoadError error;
    QEL_qelbase::ThrowIfLoadFailed<QEL_qelbase::EQELMatrixError>(LoadFromXMLFile(FileName, ID, &error), error);
  }

 private:
  const Derived& Self() const { return static_cast<const Derived&>(*this); }
  bool Take(bool Ok, TXMLArray& a) {
    if (Ok) static_cast<Derived&>(*this).TakeXML(a);
    return Ok;
  }
};

}  // namespace QEL_matrix::detail
