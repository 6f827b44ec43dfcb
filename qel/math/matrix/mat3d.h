// TMat3D: a three-dimensional array of doubles (columns, rows, layers).
//
// The elements lie in one flat block, columns varying fastest, then rows,
// then layers (the layout of TMat4D with a single time slot). A fresh array
// is 1 x 1 x 1 holding 0; every extent is always at least 1. Indices are
// 1-based and given column first; GetVal/SetVal are the checked accessors
// (reads outside give 0, writes there are ignored). Regions come as (lo,
// hi) pairs per dimension: (0, 0) is the whole extent, anything else is
// forced into the extent and put in order.
//
// Events: OnChange fires after SetVal, a Resize that changes the size, the
// random fills and a successful load; Fill does not fire it.
//
// XML form: the members of detail::TXMLForm (mat4d_xml.h), root "matrix".
//
// Errors are EQELMatrixError ("not enough memory on heap").
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/mat4d_xml.h>
#include <qel/math/matrix/mat4d_block.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_matrix {

using QEL_qelbase::EQELMatrixError;

class TMat3D : public QEL_platform::TComponent, public detail::TXMLForm<TMat3D> {
 public:
  explicit TMat3D(QEL_platform::TComponent* AOwner = nullptr);
  ~TMat3D() override;

  // --- construction in the manner of the standard containers (no owner) ---
  // The extents with every element Value, or with Values in the flat order
  // (columns fastest), whose length must be the element count. Extents
  // below 1 or a wrong count raise EQELMatrixError.
  TMat3D(int32_t NCols, int32_t NRows, int32_t NLayers, double Value = 0.0);
  TMat3D(int32_t NCols, int32_t NRows, int32_t NLayers, std::span<const double> Values);
  // Moves take extents, elements and DataID and leave the source as a fresh
  // one-element array; owner, name and handlers stay where they are.
  TMat3D(TMat3D&& Other);
  TMat3D& operator=(TMat3D&& Other);

  int32_t NrOfColumns() const { return shape_.n[0]; }
  int32_t NrOfRows() const { return shape_.n[1]; }
  int32_t NrOfLayers() const { return shape_.n[2]; }
  // Property setters: an extent below 1 is ignored.
  void SetNCols(int32_t n) { (void)Resize(n, NrOfRows(), NrOfLayers()); }
  void SetNRows(int32_t n) { (void)Resize(NrOfColumns(), n, NrOfLayers()); }
  void SetNLayers(int32_t n) { (void)Resize(NrOfColumns(), NrOfRows(), n); }
  std::string DataID;

  // All three extents must be positive, else false and nothing changes.
  // Values in the common part are kept, new elements are 0; OnChange fires
  // when the size changed.
  [[nodiscard]] bool Resize(int32_t NCols, int32_t NRows, int32_t NLayers);
  double GetVal(int32_t Col, int32_t Row, int32_t Layer) const {
    return shape_.Contains(Col, Row, Layer, 1) ? data_[shape_.Addr(Col, Row, Layer, 1)] : 0.0;
  }
  void SetVal(int32_t Col, int32_t Row, int32_t Layer, double Value);
  // Raw access: NrOfElem() values, element (c, r, l) at
  // (c-1) + NrOfColumns*((r-1) + NrOfRows*(l-1)). Code that writes through
  // it calls Changed() itself.
  int64_t NrOfElem() const { return shape_.Count(); }
  double* Data() { return data_.get(); }
  const double* Data() const { return data_.get(); }

  // Checked access, 1-based and column first like GetVal, but a position
  // outside the array raises EQELMatrixError. Writes fire no OnChange.
  double& operator()(int32_t Col, int32_t Row, int32_t Layer) { return data_[detail::CheckedAddr(this, shape_, Col, Row, Layer, 1)]; }
  const double& operator()(int32_t Col, int32_t Row, int32_t Layer) const { return data_[detail::CheckedAddr(this, shape_, Col, Row, Layer, 1)]; }
  // The elements in the flat order, as a range and as a view.
  size_t size() const { return static_cast<size_t>(NrOfElem()); }
  double* begin() { return data_.get(); }
  double* end() { return data_.get() + size(); }
  const double* begin() const { return data_.get(); }
  const double* end() const { return data_.get() + size(); }
  std::span<double> AsSpan() { return {data_.get(), size()}; }
  std::span<const double> AsSpan() const { return {data_.get(), size()}; }

  QEL_platform::TNotifyEvent OnChange;
  void Changed();

  void MakeValidColRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, NrOfColumns()); }
  void MakeValidRowRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, NrOfRows()); }
  void MakeValidLayerRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, NrOfLayers()); }
  // 64 hexadecimal digits, as TMat4D's.
  std::string CRCofData() const;


  void Fill(double Value);
  void FillRandomUniform(double Low, double High);
  void FillRandomGauss(double Mean, double StdDev);
  // The element closest to Value; among equally close ones the lowest
  // column, then row, then layer. All three 0 when nothing is closer than
  // uc_MaxDouble (NaN).
  void Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi, double Value,
            int32_t& Col, int32_t& Row, int32_t& Layer) const;

 private:
  // Exchanges extents, values and DataID with Other; no events.
  void SwapState(TMat3D& Other);
  // The XML form (detail::TXMLForm).
  friend class detail::TXMLForm<TMat3D>;
  static constexpr detail::TXMLKind kXMLKind{"TMat3D", 3, false};
  std::vector<std::string> XMLLines(bool CreateHeader, int32_t Indent) const;
  void TakeXML(detail::TXMLArray& Array);
  detail::TShape4D shape_;
  detail::TBlock data_;
};

}  // namespace QEL_matrix
