// The XML form of TMat3D, TMat4D and TIntMatrix: their lines and the taking
// over of what the shared reader delivered.
#include <algorithm>

#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/mat3d.h>
#include <qel/math/matrix/mat4d.h>

namespace QEL_matrix {

namespace {

// Hands the values read over to the flat block of a 3-D or 4-D array.
void Adopt(const QEL_platform::TComponent* Owner, detail::TXMLArray& Array, detail::TShape4D& Shape,
           detail::TBlock& Data) {
  detail::TBlock block = detail::AllocateBlock(Owner, static_cast<int64_t>(Array.Values.size()));
  std::copy(Array.Values.begin(), Array.Values.end(), block.get());
  Data = std::move(block);
  Shape = Array.Shape;
}

}  // namespace

std::vector<std::string> TMat4D::XMLLines(bool CreateHeader, int32_t Indent) const {
  return detail::ArrayXMLLines(kXMLKind, CreateHeader, Indent, DataID, shape_, [&](int64_t k) { return data_[k]; });
}

std::vector<std::string> TMat3D::XMLLines(bool CreateHeader, int32_t Indent) const {
  return detail::ArrayXMLLines(kXMLKind, CreateHeader, Indent, DataID, shape_, [&](int64_t k) { return data_[k]; });
}

std::vector<std::string> TIntMatrix::XMLLines(bool CreateHeader, int32_t Indent) const {
  const detail::TShape4D shape{{ncols_, nrows_, 1, 1}};
  return detail::ArrayXMLLines(kXMLKind, CreateHeader, Indent, DataID, shape, [&](int64_t k) {
    return GetVal(static_cast<int32_t>(k % ncols_) + 1, static_cast<int32_t>(k / ncols_) + 1);
  });
}

void TMat4D::TakeXML(detail::TXMLArray& Array) {
  Adopt(this, Array, shape_, data_);
  Changed();
}

void TMat3D::TakeXML(detail::TXMLArray& Array) {
  Adopt(this, Array, shape_, data_);
  Changed();
}

void TIntMatrix::TakeXML(detail::TXMLArray& Array) {
  // The form holds every element: the matrix comes back dense. The reader
  // let integers through only.
  TakeDense(Array.Shape.n[0], Array.Shape.n[1], std::vector<int32_t>(Array.Values.begin(), Array.Values.end()));
}

}  // namespace QEL_matrix
