// TMat4D: a four-dimensional array of doubles (columns, rows, layers, time
// slots) for data sets too large to be handled as matrices, with a binary
// file format of its own.
//
// The elements lie in one flat block, columns varying fastest, then rows,
// layers and time slots: element (c, r, l, t) is at Addr4D(c, r, l, t) =
// (c-1) + NrOfColumns*((r-1) + NrOfRows*((l-1) + NrOfLayers*(t-1))).
// A fresh array is 1 x 1 x 1 x 1 holding 0; every extent is always at least
// 1. Indices are 1-based and given column first. GetVal/SetVal are the
// checked accessors: reads outside the array give 0, writes there are
// ignored. The statistics and bulk operations work on the raw block.
//
// Regions come as eight bounds (ColLo, ColHi, RowLo, RowHi, LayLo, LayHi,
// TsLo, TsHi); each pair is normalised on its own: (0, 0) is the whole
// extent, anything else is forced into the extent and put in order.
//
// Events: OnChange fires after SetVal, a Resize that changes the size, Cut,
// the random fills, the mirror operations and a successful load; Fill,
// FillLayer and CopyMatrixToLayer do not fire it. OnPercentDone reports the
// progress of the binary file transfers (see below). Handlers cost nothing
// when none is attached: bulk transfers then run in large pieces.
//
// Accuracy: sums and moments accumulate in extended precision; the mean is
// refined by the mean of the deviations, so constant data have exactly zero
// spread and large offsets cost no accuracy.
//
// Binary file: blocks of 4096 bytes. Block 0 holds the number of columns,
// rows, layers and stored time slots (32-bit little-endian integers at bytes
// 0, 4, 8, 12) and DataID as a length byte and up to 255 bytes (bytes
// 16..271); the rest of the block is zero. Blocks 1, 2, ... hold the values
// as 8-byte little-endian IEEE doubles in the order of the flat block, 512
// per block, the last block padded with zeros. Readers accept a file whose
// last block is cut short after the last value. A header is valid when all
// four counts are positive and the file holds every value they announce;
// anything else is rejected without allocating and without touching the
// array. The stream forms of the file operations treat the whole stream
// (from position 0) as the file.
//
// XML form: the members of detail::TXMLForm (mat4d_xml.h), root "matrix".
//
// Errors are EQELMatrixError: "not enough memory on heap" when a block
// cannot be obtained, and the slot, layer and dimension messages named
// below. Failures of the file layer itself (a file that cannot be opened or
// written) propagate as the platform's exceptions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <qel/base/qelbase/loaderror.h>
#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/mat4d_xml.h>
#include <qel/math/matrix/mat4d_block.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_matrix {

using QEL_qelbase::EQELMatrixError;

class TMatrix;

class TMat4D : public QEL_platform::TComponent, public detail::TXMLForm<TMat4D> {
 public:
  explicit TMat4D(QEL_platform::TComponent* AOwner = nullptr);
  ~TMat4D() override;

  // --- construction in the manner of the standard containers (no owner) ---
  // The extents with every element Value, or with Values in the flat order
  // (columns fastest), whose length must be the element count. Extents
  // below 1 or a wrong count raise EQELMatrixError.
  TMat4D(int32_t NCols, int32_t NRows, int32_t NLayers, int32_t NTSlots, double Value = 0.0);
  TMat4D(int32_t NCols, int32_t NRows, int32_t NLayers, int32_t NTSlots, std::span<const double> Values);
  // Moves take extents, elements and DataID and leave the source as a fresh
  // one-element array; owner, name and handlers stay where they are.
  TMat4D(TMat4D&& Other);
  TMat4D& operator=(TMat4D&& Other);

  // --- size and elements ------------------------------------------------
  int32_t NrOfColumns() const { return shape_.n[0]; }
  int32_t NrOfRows() const { return shape_.n[1]; }
  int32_t NrOfLayers() const { return shape_.n[2]; }
  int32_t NrOfTimeSlots() const { return shape_.n[3]; }
  // Property setters: an extent below 1 is ignored.
  void SetNCols(int32_t n) { (void)Resize(n, NrOfRows(), NrOfLayers(), NrOfTimeSlots()); }
  void SetNRows(int32_t n) { (void)Resize(NrOfColumns(), n, NrOfLayers(), NrOfTimeSlots()); }
  void SetNLayers(int32_t n) { (void)Resize(NrOfColumns(), NrOfRows(), n, NrOfTimeSlots()); }
  void SetNTSlots(int32_t n) { (void)Resize(NrOfColumns(), NrOfRows(), NrOfLayers(), n); }
  std::string DataID;

  // All four extents must be positive, else false and nothing changes.
  // Values in the common part are kept, new elements are 0; OnChange fires
  // when the size changed. A block that cannot be obtained raises "not
  // enough memory on heap" and leaves the array as it was.
  [[nodiscard]] bool Resize(int32_t NCols, int32_t NRows, int32_t NLayers, int32_t NTSlots);
  // 0-based flat position of (Col, Row, Layer, TSlot); unchecked.
  int64_t Addr4D(int32_t Col, int32_t Row, int32_t Layer, int32_t TSlot) const {
    return shape_.Addr(Col, Row, Layer, TSlot);
  }
  double GetVal(int32_t Col, int32_t Row, int32_t Layer, int32_t TSlot) const {
    return shape_.Contains(Col, Row, Layer, TSlot) ? data_[Addr4D(Col, Row, Layer, TSlot)] : 0.0;
  }
  void SetVal(int32_t Col, int32_t Row, int32_t Layer, int32_t TSlot, double Value);
  // Raw access for kernels: NrOfElem() contiguous values in the flat order.
  // Code that writes through it calls Changed() itself.
  int64_t NrOfElem() const { return shape_.Count(); }
  double* Data() { return data_.get(); }
  const double* Data() const { return data_.get(); }

  // Checked access, 1-based and column first like GetVal, but a position
  // outside the array raises EQELMatrixError. Writes fire no OnChange.
  double& operator()(int32_t Col, int32_t Row, int32_t Layer, int32_t TSlot) { return data_[detail::CheckedAddr(this, shape_, Col, Row, Layer, TSlot)]; }
  const double& operator()(int32_t Col, int32_t Row, int32_t Layer, int32_t TSlot) const { return data_[detail::CheckedAddr(this, shape_, Col, Row, Layer, TSlot)]; }
  // The elements in the flat order, as a range and as a view.
  size_t size() const { return static_cast<size_t>(NrOfElem()); }
  double* begin() { return data_.get(); }
  double* end() { return data_.get() + size(); }
  const double* begin() const { return data_.get(); }
  const double* end() const { return data_.get() + size(); }
  std::span<double> AsSpan() { return {data_.get(), size()}; }
  std::span<const double> AsSpan() const { return {data_.get(), size()}; }
  // Megabytes held by the elements: NrOfElem * 8 / 2^20.
  double MemoryConsumed() const;

  // --- events ------------------------------------------------------------
  QEL_platform::TNotifyEvent OnChange;
  QEL_qelbase::TOnPercentDoneEvent OnPercentDone;
  void Changed();
  void PercDone(QEL_platform::TObject* Sender, int32_t Percent) const;

  // --- ranges and checksum ---------------------------------------------------
  void MakeValidColRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, NrOfColumns()); }
  void MakeValidRowRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, NrOfRows()); }
  void MakeValidLayerRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, NrOfLayers()); }
  void MakeValidTSlotRange(int32_t& Lo, int32_t& Hi) const { detail::ValidRange(Lo, Hi, NrOfTimeSlots()); }
  // 64 hexadecimal digits: eight CRC-32 registers, register j fed byte j of
  // the little-endian form of every value in the flat order.
  std::string CRCofData() const;

  // --- filling -----------------------------------------------------------------
  void Fill(double Value);
  // Every element of one layer in every time slot; an invalid layer is
  // ignored.
  void FillLayer(int32_t Layer, double Value);
  // Low + r (High - Low), r uniform in [0, 1) from the platform's generator.
  void FillRandomUniform(double Low, double High);
  // GRandom * StdDev + Mean.
  void FillRandomGauss(double Mean, double StdDev);

  // --- region operations (eight bounds, normalised per pair) --------------
  // Keeps only the region, in the element order of its extents, and shrinks
  // the block to it.
  void Cut(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi, int32_t TsLo,
           int32_t TsHi);
  // The element closest to Value; among equally close ones the lowest
  // column, then row, layer and slot. All four 0 when nothing is closer than
  // uc_MaxDouble (NaN).
  void Find(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi, int32_t TsLo,
            int32_t TsHi, double Value, int32_t& Col, int32_t& Row, int32_t& Layer, int32_t& TSlot) const;
  // Smallest and largest value; NaNs are passed over and the results are
  // kept within +-uc_MaxDouble (the start values).
  void MinMax(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi, int32_t TsLo,
              int32_t TsHi, double& Min, double& Max) const;
  // Mean and sample variance (divisor n - 1; 0 for a single value).
  void MeanVar(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi, int32_t TsLo,
               int32_t TsHi, double& Mean, double& Variance) const;
  double Sum(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi, int32_t TsLo,
             int32_t TsHi) const;

  // --- layers and matrices ------------------------------------------------------
  // Layer must lie in 1..NrOfLayers ("specified layer beyond data range")
  // and TSlot in 1..NrOfTimeSlots ("specified time slot beyond data range").
  // Nothing happens without a matrix.

  // Mat is resized to the extents of the (normalised) column and row pairs
  // and receives that part of the layer: Mat(c - ColLo + 1, r - RowLo + 1) :=
  // (c, r, Layer, TSlot).
  void CopyLayerToMatrix(TMatrix* Mat, int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t Layer,
                         int32_t TSlot) const;
  // The matrix region (pairs normalised on Mat) goes to the layer from
  // (DestCol, DestRow) on; positions outside the array are skipped. Does not
  // fire OnChange.
  void CopyMatrixToLayer(const TMatrix* Mat, int32_t MatColLo, int32_t MatColHi, int32_t MatRowLo, int32_t MatRowHi,
                         int32_t Layer, int32_t TSlot, int32_t DestCol, int32_t DestRow);
  // Mat is resized to the column and row extents of the region; cell (c, r)
  // receives the mean (respectively the population standard deviation,
  // divisor n) of the n values of that column and row over the region's
  // layers and time slots. Extended precision, deviations taken from the
  // mean, so constant data give exactly 0. Every (cells div 100 + 1)-th cell
  // reports progress through ProcStat and MathFeedBackProc.
  void MeanOfLayersToMatrix(TMatrix* Mat, int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo,
                            int32_t LayHi, int32_t TsLo, int32_t TsHi) const;
  void StdDevOfLayersToMatrix(TMatrix* Mat, int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi,
                              int32_t LayLo, int32_t LayHi, int32_t TsLo, int32_t TsHi) const;

  // --- mirroring (OnChange) ------------------------------------------------------
  void MirrorColumns();
  void MirrorRows();
  void MirrorLayers();
  void MirrorTimeSlots();


  // --- binary file -------------------------------------------------------------
  // Time-slot bounds of the file operations: FirstSlot above the slots
  // available raises "specified time slot beyond data range"; LastSlot is
  // lowered to the slots available; either bound <= 0 means all slots. A
  // range that is then empty (FirstSlot > LastSlot) transfers nothing and
  // gives false. OnPercentDone(Sender, round(100 k / total)) follows every
  // max(1, total div 100)-th value k transferred.

  // Creates or overwrites the file with the header (DataID cut to 255
  // bytes) and the chosen time slots.
  [[nodiscard]] bool SaveBinary(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot) const;
  [[nodiscard]] bool SaveBinary(QEL_platform::TStream& Stream, int32_t FirstSlot, int32_t LastSlot) const;
  // Replaces size, DataID and contents by the chosen stored time slots.
  // False, with the array unchanged, for an invalid header, an empty slot
  // range or a file that ends early: all of that is known before a value
  // is read. When the array already holds as many values as are loaded,
  // they are read into its block in place; only a failure of the device
  // during that read (raised by the file layer) or a file cut short at the
  // same moment can then leave the values partly replaced. Error, when
  // given, receives the byte offset and the cause of a refusal (its file
  // name stays empty for a stream); the ...OrThrow form raises
  // EQELMatrixError "FILE:@OFFSET: reason". A file that cannot be opened
  // raises the file layer's error in every form.
  [[nodiscard]] bool LoadBinary(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot,
                                QEL_qelbase::TLoadError* Error = nullptr);
  [[nodiscard]] bool LoadBinary(QEL_platform::TStream& Stream, int32_t FirstSlot, int32_t LastSlot,
                                QEL_qelbase::TLoadError* Error = nullptr);
  void LoadBinaryOrThrow(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot);
  // The header's counts and DataID; true (and the outputs set) only for a
  // valid header.
  [[nodiscard]] static bool ReadBinaryHeader(const std::string& FileName, int32_t& NCols, int32_t& NRows, int32_t& NLayers,
                               int32_t& NTSlots, std::string& DataID);
  [[nodiscard]] static bool ReadBinaryHeader(QEL_platform::TStream& Stream, int32_t& NCols, int32_t& NRows, int32_t& NLayers,
                               int32_t& NTSlots, std::string& DataID);
  // Appends the chosen time slots after the stored ones and raises the
  // header's slot count; columns, rows and layers of the file must be this
  // array's, else "X,Y,Z of matrices do not match". The values are written
  // before the count, so an interrupted append leaves the old contents
  // readable. False, with the file unchanged, for an invalid header, an
  // empty slot range or a slot count that would pass 2^31 - 1.
  [[nodiscard]] bool AppendToBinaryFile(const std::string& FileName, int32_t FirstSlot, int32_t LastSlot) const;
  [[nodiscard]] bool AppendToBinaryFile(QEL_platform::TStream& Stream, int32_t FirstSlot, int32_t LastSlot) const;

 private:
  // Exchanges extents, values and DataID with Other; no events.
  void SwapState(TMat4D& Other);
  // The XML form (detail::TXMLForm).
  friend class detail::TXMLForm<TMat4D>;
  static constexpr detail::TXMLKind kXMLKind{"TMat4D", 4, false};
  std::vector<std::string> XMLLines(bool CreateHeader, int32_t Indent) const;
  void TakeXML(detail::TXMLArray& Array);
  detail::TRegion4D Region(int32_t ColLo, int32_t ColHi, int32_t RowLo, int32_t RowHi, int32_t LayLo, int32_t LayHi,
                           int32_t TsLo, int32_t TsHi) const;
  // Completes the slot bounds of SaveBinary/AppendToBinaryFile; false for
  // an empty range.
  [[nodiscard]] bool SlotRange(int32_t& FirstSlot, int32_t& LastSlot, int32_t Available) const;
  // Writes values [First, First + Count) of the block at the stream's
  // position, reporting progress.
  void WriteValues(QEL_platform::TStream& Stream, int64_t First, int64_t Count) const;
  // Reads Count values into Dest; false when the stream ends early.
  [[nodiscard]] bool ReadValues(QEL_platform::TStream& Stream, double* Dest, int64_t Count) const;
  template <typename IO>
  bool Transfer(int64_t Count, IO&& io) const;
  void Mirror(int Dimension);
  void CheckLayerAndSlot(int32_t Layer, int32_t TSlot) const;
  // Mean or standard deviation over layers and slots, per column and row.
  void LayerStatistics(TMatrix* Mat, const detail::TRegion4D& Region, bool StdDev) const;

  detail::TShape4D shape_;
  detail::TBlock data_;
};

}  // namespace QEL_matrix
