// TMat4D: exchange of layers with matrices and the per-cell statistics over
// layers and time slots.
#include <algorithm>
#include <cmath>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/matrix/mat4d.h>
#include <qel/math/matrix/matrix.h>

namespace QEL_matrix {

using QEL_qelbase::ComponentMessage;

// The layer is checked before the time slot, so when both are out of range the layer message is
// raised.
void TMat4D::CheckLayerAndSlot(int32_t Layer, int32_t TSlot) const {
  if (Layer < 1 || Layer > NrOfLayers())
    throw EQELMatrixError(ComponentMessage(this, "specified layer beyond data range"));
  if (TSlot < 1 || TSlot > NrOfTimeSlots())
    throw EQELMatrixError(ComponentMessage(this, "specified time slot beyond data range"));
}

// A null Mat is ignored. Column and row bounds go through MakeValidColRange and MakeValidRowRange,
// and Mat is resized to the chosen region; rows are copied one by one because rows of Mat lie
// Stride apart.
void TMat4D::CopyLayerToMatrix(TMatrix* Mat, int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi,
                               int32_t Layer, int32_t TSlot) const {
  if (Mat == nullptr) return;
  CheckLayerAndSlot(Layer, TSlot);
  MakeValidColRange(ColLo, ColHi);
  MakeValidRowRange(RowLo, RowHi);
  const int32_t width = ColHi - ColLo + 1;
  Mat->Resize(width, RowHi - RowLo + 1);
  for (int32_t r = RowLo; r <= RowHi; ++r)
    std::copy_n(data_.get() + Addr4D(ColLo, r, Layer, TSlot), width, Mat->Data() + (r - RowLo) * Mat->Stride());
  // The notification goes to Mat only; the array itself is not changed.
  Mat->Changed();
}

// Source columns and rows are clipped so that only the part landing inside the layer is written;
// nothing here raises the array's change notification.
void TMat4D::CopyMatrixToLayer(const TMatrix* Mat, int32_t MatColLo, int32_t MatColHi, int32_t MatRowLo,
                               int32_t MatRowHi, int32_t Layer, int32_t TSlot, int32_t DestCol, int32_t DestRow) {
  if (Mat == nullptr) return;
  CheckLayerAndSlot(Layer, TSlot);
  // A matrix without columns or rows has no range to normalise, so the copy ends before
  // MakeValidColRange.
  if (Mat->NrOfColumns() < 1 || Mat->NrOfRows() < 1) return;
  Mat->MakeValidColRange(MatColLo, MatColHi);
  Mat->MakeValidRowRange(MatRowLo, MatRowHi);
  // The part of the region that lands inside the layer, in 64 bits so that
  // far-off destinations cannot overflow.
  const int64_t shift_c = int64_t(DestCol) - MatColLo, shift_r = int64_t(DestRow) - MatRowLo;
  // Source column c lands on c + shift_c. Matrix rows 2..3 and columns 1..2 sent to (3, 2) of a
  // 4-column, 3-row layer give shift_c = 2, shift_r = 0, c0 = 1, c1 = min(2, 4 - 2) = 2, r0 = 2,
  // r1 = 3: layer columns 3..4, rows 2..3.
  const int64_t c0 = std::max<int64_t>(MatColLo, 1 - shift_c), c1 = std::min<int64_t>(MatColHi, NrOfColumns() - shift_c);
  const int64_t r0 = std::max<int64_t>(MatRowLo, 1 - shift_r), r1 = std::min<int64_t>(MatRowHi, NrOfRows() - shift_r);
  // An empty row range needs no test: the loop below then does not run.
  if (c0 > c1) return;
  for (int64_t r = r0; r <= r1; ++r)
    std::copy_n(Mat->Data() + (r - 1) * Mat->Stride() + (c0 - 1), c1 - c0 + 1,
                data_.get() + Addr4D(static_cast<int32_t>(c0 + shift_c), static_cast<int32_t>(r + shift_r), Layer, TSlot));
}

// One cell per column and row of the region, summed over every layer and time slot in it (n =
// layers x slots). The standard deviation divides by n, not n - 1, and comes from a second pass of
// deviations from each cell's mean.
void TMat4D::LayerStatistics(TMatrix* Mat, const detail::TRegion4D& g, bool StdDev) const {
  const int32_t width = g.Extent(0), height = g.Extent(1);
  const size_t cells = size_t(width) * height;
  const long double n = static_cast<long double>(g.Extent(2)) * g.Extent(3);
  std::vector<long double> mean(cells, 0.0L), dev, sq;
  // Whole rows of each layer are added in memory order; the cell of a run
  // starting in row r is (r - RowLo) * width.
  detail::ForEachRun(data_.get(), shape_, g, [&](const double* p, int32_t count, int32_t r, int32_t, int32_t) {
    // Each run starts at column lo[0], so acc[i] is the cell of column lo[0] + i in that row.
    long double* acc = mean.data() + size_t(r - g.lo[1]) * width;
    for (int32_t i = 0; i < count; ++i) acc[i] += p[i];
  });
  for (long double& m : mean) m /= n;
  if (StdDev) {
    dev.assign(cells, 0.0L);
    sq.assign(cells, 0.0L);
    detail::ForEachRun(data_.get(), shape_, g, [&](const double* p, int32_t count, int32_t r, int32_t, int32_t) {
      const size_t at = size_t(r - g.lo[1]) * width;
      for (int32_t i = 0; i < count; ++i) {
        const long double c = p[i] - mean[at + i];
        dev[at + i] += c;
        sq[at + i] += c * c;
      }
    });
  }
  Mat->Resize(width, height);
  // With 4 cells the step is 4 / 100 + 1 = 1 and every cell reports progress; with 250 cells it is
  // 3.
  const size_t step = cells / 100 + 1;
  for (size_t k = 0; k < cells; ++k) {
    double v;
    if (StdDev) {
      // Population variance from the deviations, corrected by their mean;
      // rounding can leave it a hair below 0 for constant data.
      const long double var = (sq[k] - dev[k] * dev[k] / n) / n;
      v = static_cast<double>(std::sqrt(std::max(var, 0.0L)));
    } else {
      v = static_cast<double>(mean[k]);
    }
    // Cell k lies in row k / width and column k % width of Mat, rows being Stride apart.
    Mat->Data()[(k / width) * Mat->Stride() + k % width] = v;
    if ((k + 1) % step == 0) QEL_qelbase::ReportProgress();
  }
  Mat->Changed();
}

void TMat4D::MeanOfLayersToMatrix(TMatrix* Mat, int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi,
                                  int32_t LayLo, int32_t LayHi, int32_t TsLo, int32_t TsHi) const {
  if (Mat == nullptr) return;
  // A null Mat returns before the region is formed.
  LayerStatistics(Mat, Region(ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi), false);
}

void TMat4D::StdDevOfLayersToMatrix(TMatrix* Mat, int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi,
                                    int32_t LayLo, int32_t LayHi, int32_t TsLo, int32_t TsHi) const {
  if (Mat == nullptr) return;
  LayerStatistics(Mat, Region(ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi), true);
}

}  // namespace QEL_matrix
