// TMat3D: storage, events, filling and search on the kernels of the 4-D
// array.
#include <qel/math/matrix/mat3d.h>

#include <algorithm>

namespace QEL_matrix {

// Allocates one element and sets it to 0, giving the fresh state that the move constructor leaves
// behind in a moved-from source.
TMat3D::TMat3D(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  data_ = detail::AllocateBlock(this, 1);
  data_[0] = 0;
}

TMat3D::~TMat3D() = default;

// The fourth extent is fixed at 1, so the array is a 4-D block with a single time slot.
TMat3D::TMat3D(int32_t NCols, int32_t NRows, int32_t NLayers, double Value) : TComponent(nullptr) {
  detail::MakeBlock(this, {NCols, NRows, NLayers, 1}, {}, Value, shape_, data_);
}

TMat3D::TMat3D(int32_t NCols, int32_t NRows, int32_t NLayers, std::span<const double> Values) : TComponent(nullptr) {
  // An empty span is refused before MakeBlock, which in the other constructor receives an empty
  // span alongside the fill Value.
  if (Values.empty()) throw EQELMatrixError(QEL_qelbase::ComponentMessage(this, "no values"));
  detail::MakeBlock(this, {NCols, NRows, NLayers, 1}, Values, 0.0, shape_, data_);
}

void TMat3D::SwapState(TMat3D& Other) {
  std::swap(shape_, Other.shape_);
  std::swap(data_, Other.data_);
  DataID.swap(Other.DataID);
}

TMat3D::TMat3D(TMat3D&& Other) : TMat3D(nullptr) { SwapState(Other); }

TMat3D& TMat3D::operator=(TMat3D&& Other) {
  if (this != &Other) {
    // Moving into a temporary empties Other; after the swap the old contents of this sit in taken
    // and are released when it goes out of scope.
    TMat3D taken(std::move(Other));
    SwapState(taken);
    Other.Changed();
    Changed();
  }
  return *this;
}

bool TMat3D::Resize(int32_t NCols, int32_t NRows, int32_t NLayers) {
  // Only Changed fires OnChange and only Refused gives false; resizing to the current extents
  // returns true without an event.
  const detail::TResized r = detail::ResizeBlock(this, shape_, data_, {NCols, NRows, NLayers, 1});
  if (r == detail::TResized::Changed) Changed();
  return r != detail::TResized::Refused;
}

void TMat3D::SetVal(int32_t Col, int32_t Row, int32_t Layer, double Value) {
  if (!shape_.Contains(Col, Row, Layer, 1)) return;
  data_[shape_.Addr(Col, Row, Layer, 1)] = Value;
  Changed();
}

void TMat3D::Changed() {
  if (OnChange) OnChange(this);
}

std::string TMat3D::CRCofData() const { return detail::ByteLaneCRC(data_.get(), NrOfElem(), sizeof(double)); }

void TMat3D::Fill(double Value) { std::fill_n(data_.get(), NrOfElem(), Value); }

void TMat3D::FillRandomUniform(double Low, double High) {
  detail::FillUniform(data_.get(), NrOfElem(), Low, High);
  Changed();
}

void TMat3D::FillRandomGauss(double Mean, double StdDev) {
  detail::FillGauss(data_.get(), NrOfElem(), Mean, StdDev);
  Changed();
}

void TMat3D::Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi,
                  double Value, int32_t& Col, int32_t& Row, int32_t& Layer) const {
  std::array<int32_t, 4> pos;
  // The time-slot pair (0, 0) means the whole single slot; pos[3] from the 4-D search is
  // discarded.
  detail::RegionFind(data_.get(), shape_, detail::MakeRegion(shape_, {ColLo, RowLo, LayLo, 0}, {ColHi, RowHi, LayHi, 0}),
                     Value, pos);
  Col = pos[0];
  Row = pos[1];
  Layer = pos[2];
}

}  // namespace QEL_matrix
