// TMat4D: storage, events, filling, region statistics, Cut and mirroring.
// The binary file is in mat4d_file.cpp.
#include <qel/math/matrix/mat4d.h>

#include <algorithm>
#include <new>


namespace QEL_matrix {

using QEL_qelbase::ComponentMessage;

// Allocates one element and sets it to 0; the move constructor delegates here so that a moved-from
// source ends up in this fresh state.
TMat4D::TMat4D(QEL_platform::TComponent* AOwner) : TComponent(AOwner) {
  data_ = detail::AllocateBlock(this, 1);
  data_[0] = 0;
}

TMat4D::~TMat4D() = default;

TMat4D::TMat4D(int32_t NCols, int32_t NRows, int32_t NLayers, int32_t NTSlots, double Value) : TComponent(nullptr) {
  detail::MakeBlock(this, {NCols, NRows, NLayers, NTSlots}, {}, Value, shape_, data_);
}

TMat4D::TMat4D(int32_t NCols, int32_t NRows, int32_t NLayers, int32_t NTSlots, std::span<const double> Values) : TComponent(nullptr) {
  if (Values.empty()) throw EQELMatrixError(QEL_qelbase::ComponentMessage(this, "no values"));
  detail::MakeBlock(this, {NCols, NRows, NLayers, NTSlots}, Values, 0.0, shape_, data_);
}

void TMat4D::SwapState(TMat4D& Other) {
  std::swap(shape_, Other.shape_);
  std::swap(data_, Other.data_);
  DataID.swap(Other.DataID);
}

TMat4D::TMat4D(TMat4D&& Other) : TMat4D(nullptr) { SwapState(Other); }

TMat4D& TMat4D::operator=(TMat4D&& Other) {
  if (this != &Other) {
    TMat4D taken(std::move(Other));
    SwapState(taken);
    // Both objects changed, so both fire OnChange; Other's handler runs while Other already holds
    // the fresh one-element array.
    Other.Changed();
    Changed();
  }
  return *this;
}

bool TMat4D::Resize(int32_t NCols, int32_t NRows, int32_t NLayers, int32_t NTSlots) {
  // Only Changed fires OnChange and only Refused gives false, so resizing to the current extents
  // returns true silently.
  const detail::TResized r = detail::ResizeBlock(this, shape_, data_, {NCols, NRows, NLayers, NTSlots});
  if (r == detail::TResized::Changed) Changed();
  return r != detail::TResized::Refused;
}

void TMat4D::SetVal(int32_t Col, int32_t Row, int32_t Layer, int32_t TSlot, double Value) {
  // Outside positions are dropped before Addr4D, which does no check of its own, and they fire no
  // event.
  if (!shape_.Contains(Col, Row, Layer, TSlot)) return;
  data_[Addr4D(Col, Row, Layer, TSlot)] = Value;
  Changed();
}

// E.g. 100 x 100 x 10 x 10 = 10^6 elements give 8,000,000 / 1,048,576, about 7.63 MB.
double TMat4D::MemoryConsumed() const { return static_cast<double>(NrOfElem()) * sizeof(double) / 1048576.0; }

void TMat4D::Changed() {
  if (OnChange) OnChange(this);
}

void TMat4D::PercDone(QEL_platform::TObject* Sender, int32_t Percent) const {
  if (OnPercentDone) OnPercentDone(Sender, Percent);
}

std::string TMat4D::CRCofData() const { return detail::ByteLaneCRC(data_.get(), NrOfElem(), sizeof(double)); }

// ---------------------------------------------------------------------------
// Filling

void TMat4D::Fill(double Value) { std::fill_n(data_.get(), NrOfElem(), Value); }

void TMat4D::FillLayer(int32_t Layer, double Value) {
  if (Layer < 1 || Layer > NrOfLayers()) return;
  // Computed in 64 bits so a large columns-by-rows plane cannot overflow int32.
  const int64_t plane = int64_t(NrOfColumns()) * NrOfRows();
  // Within one time slot a layer is one contiguous run starting at (1, 1, Layer, t), so each slot
  // takes one fill_n; e.g. in 4 x 3 x 5 x 2, layer 2 fills 12 values at offsets 12 and 72.
  for (int32_t t = 1; t <= NrOfTimeSlots(); ++t) std::fill_n(data_.get() + Addr4D(1, 1, Layer, t), plane, Value);
}

void TMat4D::FillRandomUniform(double Low, double High) {
  detail::FillUniform(data_.get(), NrOfElem(), Low, High);
  Changed();
}

void TMat4D::FillRandomGauss(double Mean, double StdDev) {
  detail::FillGauss(data_.get(), NrOfElem(), Mean, StdDev);
  Changed();
}

// ---------------------------------------------------------------------------
// Region operations

detail::TRegion4D TMat4D::Region(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo,
                                 int32_t LayHi, int32_t TsLo, int32_t TsHi) const {
  // The interleaved bounds are regrouped into a low and a high corner; MakeRegion normalises each
  // pair against its own extent.
  return detail::MakeRegion(shape_, {ColLo, RowLo, LayLo, TsLo}, {ColHi, RowHi, LayHi, TsHi});
}

void TMat4D::Cut(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi,
                 int32_t TsLo, int32_t TsHi) {
  const detail::TRegion4D g = Region(ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi);
  // The new extents are the region's; they equal the current ones only when the region covers the
  // whole array, in which case nothing moves.
  const detail::TShape4D to{{g.Extent(0), g.Extent(1), g.Extent(2), g.Extent(3)}};
  if (to.n != shape_.n) {
    // The region's values are gathered at the front of the block in the new flat order, so the
    // first to.Count() values are the result with or without a smaller block.
    detail::CompactRegion(data_.get(), shape_, g);
    // Give the surplus back; when no smaller block can be had, the larger
    // one simply stays in use.
    try {
      detail::TBlock block = detail::AllocateBlock(this, to.Count());
      std::copy_n(data_.get(), to.Count(), block.get());
      data_ = std::move(block);
    } catch (const EQELMatrixError&) {
    }
    // Set only after the block work, so the shape matches data_ whether the smaller block was
    // installed or the old one kept.
    shape_ = to;
  }
  // Fires even when the region was the whole array and nothing moved.
  Changed();
}

void TMat4D::Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi,
                  int32_t TsLo, int32_t TsHi, double Value, int32_t& Col, int32_t& Row, int32_t& Layer,
                  int32_t& TSlot) const {
  std::array<int32_t, 4> pos;
  // The search and the statistics below all go through Region, so the same bound rules hold for
  // Find, MinMax, MeanVar and Sum.
  detail::RegionFind(data_.get(), shape_, Region(ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi), Value, pos);
  Col = pos[0];
  Row = pos[1];
  Layer = pos[2];
  TSlot = pos[3];
}

void TMat4D::MinMax(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi,
                    int32_t TsLo, int32_t TsHi, double& Min, double& Max) const {
  detail::RegionMinMax(data_.get(), shape_, Region(ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi), Min, Max);
}

void TMat4D::MeanVar(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi,
                     int32_t TsLo, int32_t TsHi, double& Mean, double& Variance) const {
  detail::RegionMeanVar(data_.get(), shape_, Region(ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi), Mean,
                        Variance);
}

double TMat4D::Sum(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi,
                   int32_t TsLo, int32_t TsHi) const {
  return detail::RegionSum(data_.get(), shape_, Region(ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi));
}

// ---------------------------------------------------------------------------
// Mirroring

void TMat4D::Mirror(int Dimension) {
  // Dimension indexes shape_.n: 0 columns, 1 rows, 2 layers, 3 time slots, as the four wrappers
  // below pass.
  detail::MirrorDimension(data_.get(), shape_, Dimension);
  Changed();
}

void TMat4D::MirrorColumns() { Mirror(0); }
void TMat4D::MirrorRows() { Mirror(1); }
void TMat4D::MirrorLayers() { Mirror(2); }
void TMat4D::MirrorTimeSlots() { Mirror(3); }

}  // namespace QEL_matrix
