// Vectors of doubles (TVector) and of 32-bit integers (TIntVector): the
// basic carriers of numeric series in the libraries.
//
// Both are components (owner, Name, Tag) built on one class template,
// TVectorOf<T>, that holds everything they share; TVector adds the
// operations that only make sense for real numbers.
//
// Storage is one contiguous block; element i (1-based) lives at Data()[i-1].
// A vector always holds at least one element; a fresh one holds a single 0.
// GetVal/SetVal are the checked accessors: reads outside 1..NrOfElem give 0,
// writes there are ignored without an error or a notification.
//
// Index ranges (LoIx, HiIx) come in three flavours, named per operation:
//   clamped      each index is forced into 1..NrOfElem, then the pair is
//                put in order; (0, 0) therefore means element 1 alone.
//   whole-vector (0, 0) means 1..NrOfElem, anything else is clamped
//                (MakeValidElemRange).
//   raw          indices used as given; positions outside read as 0.
//
// Events: OnChange fires after every successful SetVal (so Clone, CopyFrom
// and the loaders fire once per stored element and once more at the end),
// after a size change and after SetVecLeng, Fill, Clear, Add, Subtract,
// SMult, SortElems (ranges of two or more), Mirror and the loaders. It does
// not fire for ShuffleElems, MeanCenter and Standardize. OnSortExchange fires
// once per exchange made by SortElems (ExchgWhat 0, the two indices, 0, 0).
// Code that writes through Data() calls Changed() itself.
//
// Accuracy: sums, dot products, lengths and every statistic of doubles
// accumulate in extended precision (long double); the mean is refined by a
// second pass and the central moments are corrected for the residual of the
// rounded mean, so a common offset far above the spread costs no accuracy,
// and constant data have exactly zero spread. Integer sums and dot products
// accumulate in 64 bits.
//
// Errors are EQELVectorError. File and stream operations report failure
// through their boolean result and leave the vector unchanged on failure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <qel/base/qelbase/loaderror.h>
#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>

namespace QEL_vector {

using QEL_qelbase::EQELVectorError;

template <typename T>
class TVectorOf : public QEL_platform::TComponent {
  static_assert(std::is_same_v<T, double> || std::is_same_v<T, int32_t>);

 public:
  // Sums, dot products and correlations: extended precision rounded to a
  // double for doubles, exact 64-bit integers for integers.
  using TSum = std::conditional_t<std::is_integral_v<T>, int64_t, double>;

  explicit TVectorOf(QEL_platform::TComponent* AOwner = nullptr);
  ~TVectorOf() override;

  // --- construction in the manner of the standard containers ----------------
  // These make vectors without an owner (the caller owns them). n elements
  // of Value; n < 1 raises EQELVectorError, since a vector is never empty.
  explicit TVectorOf(int32_t n, T Value = T(0));
  // The listed values in order; an empty list raises EQELVectorError.
  TVectorOf(std::initializer_list<T> Values);
  explicit TVectorOf(std::span<const T> Values);
  // Moves take the elements and leave the source as a fresh vector (one 0).
  // Owner, name and event handlers stay where they are: a component cannot
  // leave its owner, so the moved-to vector is unowned, and moving into a
  // vector keeps its owner and handlers and fires its OnChange.
  TVectorOf(TVectorOf&& Other);
  TVectorOf& operator=(TVectorOf&& Other);

  // --- storage ---------------------------------------------------------
  int32_t NrOfElem() const { return static_cast<int32_t>(data_.size()); }
  // n = NrOfElem: true, nothing happens. n <= 0: false, nothing changes.
  // Otherwise keeps the values, appends zeros, fires OnChange, true.
  // Raises EQELVectorError ("not enough memory") when the storage cannot
  // be obtained; the vector then keeps its contents.
  [[nodiscard]] bool Resize(int32_t n);
  T GetVal(int32_t Ix) const { return Ix >= 1 && Ix <= NrOfElem() ? data_[Ix - 1] : T(0); }
  void SetVal(int32_t Ix, T Value);
  // Raw access for kernels: NrOfElem contiguous elements.
  T* Data() { return data_.data(); }
  const T* Data() const { return data_.data(); }

  // Checked access, 1-based like GetVal, but an index outside 1..NrOfElem
  // raises EQELVectorError instead of reading 0. Writing through the
  // reference fires no OnChange (call Changed() when a handler must know).
  T& operator()(int32_t Ix) { return data_[CheckedIndex(Ix)]; }
  const T& operator()(int32_t Ix) const { return data_[CheckedIndex(Ix)]; }
  T& operator[](int32_t Ix) { return data_[CheckedIndex(Ix)]; }
  const T& operator[](int32_t Ix) const { return data_[CheckedIndex(Ix)]; }
  // The elements as a range and a view of the contiguous block; like
  // Data(), writes through them fire no OnChange.
  T* begin() { return data_.data(); }
  T* end() { return data_.data() + data_.size(); }
  const T* begin() const { return data_.data(); }
  const T* end() const { return data_.data() + data_.size(); }
  size_t size() const { return data_.size(); }
  std::span<T> AsSpan() { return data_; }
  std::span<const T> AsSpan() const { return data_; }

  // --- events ----------------------------------------------------------
  QEL_platform::TNotifyEvent OnChange;
  QEL_qelbase::TSortExchgEvent OnSortExchange;
  void Changed();
  void SortExchange(uint8_t ExchgWhat, int32_t Index1, int32_t Index2, int32_t First, int32_t Last);

  // Whole-vector range normalisation.
  void MakeValidElemRange(int32_t& LoIx, int32_t& HiIx) const;

  // Checksum text: one CRC-32 per byte position of an element (8 for
  // doubles, 4 for integers), accumulator j fed byte j of the little-endian
  // representation of every element; 8 hexadecimal digits per accumulator,
  // so 64 or 32 characters.
  std::string CRCofData() const;

  // --- filling and arithmetic --------------------------------------------
  double CalcVecLeng() const;  // Euclidean length, each value as a double
  void Fill(T Value);
  void Clear();
  // Copies size and contents of Source (nothing without a source).
  void Clone(const TVectorOf* Source);
  // Source elements SrcLo..SrcHi (clamped on the source) go to DestIx...;
  // targets outside this vector are dropped. Overlapping copies within one
  // vector behave as if the source range were copied out first.
  void CopyFrom(const TVectorOf* Source, int32_t SrcLo, int32_t SrcHi, int32_t DestIx);
  // Element-wise; sizes must agree ("vectors have different dimensions").
  // Integer elements wrap in 32-bit two's complement.
  void Add(const TVectorOf* Other);
  void Subtract(const TVectorOf* Other);
  void SMult(T Factor);
  TSum DotProduct(const TVectorOf* Other) const;
  // Sum over i = 1..NrOfElem of x[i] * Other[i + Shift]; Other's positions
  // outside its range count as 0.
  TSum Correlate(const TVectorOf* Other, int32_t Shift) const;

  // --- searches -----------------------------------------------------------
  // Whole-vector range; index of the element closest to Value, ties to the
  // lowest index. Distances are compared against uc_MaxDouble, so 0 comes
  // back when every distance is at least that (or NaN).
  int32_t Find(int32_t LoIx, int32_t HiIx, T Value) const;
  // Bisection in a vector sorted in the given direction; the nearer of the
  // two final neighbours (ties to the upper), always in 1..NrOfElem.
  int32_t FindInSortedVector(bool Ascending, T Value) const;
  // Clamped range. Integers: the true extremes (INT32_MIN included).
  // Doubles: Minimum starts at uc_MaxDouble and Maximum at -uc_MaxDouble,
  // so NaNs are ignored and the results never leave that range.
  void MinMax(int32_t LoIx, int32_t HiIx, T& Minimum, T& Maximum) const;

  // --- statistics (clamped ranges) ------------------------------------------
  TSum Sum(int32_t LoIx, int32_t HiIx) const;
  // Sample variance (divisor n - 1); 0 for a single value.
  void MeanVar(int32_t LoIx, int32_t HiIx, double& Mean, double& Variance) const;
  // The same over the whole vector.
  void MeanVar(double& Mean, double& Variance) const { MeanVar(1, NrOfElem(), Mean, Variance); }
  // exp(mean of ln x); 0 if any value is 0; raises on a negative value.
  double GeometricMean(int32_t LoIx, int32_t HiIx) const;
  // n / sum(1/x); raises on a value <= 0.
  double HarmonicMean(int32_t LoIx, int32_t HiIx) const;
  // Moment skewness and excess kurtosis, standardised by the sample
  // standard deviation; both 0 for fewer than 4 values or constant data.
  void SkewKurtIntern(int32_t LoIx, int32_t HiIx, double& Skewness, double& Kurtosis, int32_t& NumData) const;
  void SkewKurt(int32_t LoIx, int32_t HiIx, double& Skewness, double& Kurtosis) const;
  // The bias-corrected estimators (G1, G2).
  void SkewKurtSample(int32_t LoIx, int32_t HiIx, double& Skewness, double& Kurtosis) const;
  // Most frequent value; among equally frequent ones the smallest.
  T Mode(int32_t LoIx, int32_t HiIx) const;
  // Quantiles at rank (n + 1) p with linear interpolation; ranks below the
  // first element give the minimum, ranks past the last the maximum.
  [[nodiscard]] bool Quartiles(int32_t LoIx, int32_t HiIx, double& Q1, double& Q2, double& Q3) const;
  // Prob in percent, forced into 0..100 (NaN gives NaN).
  double Percentile(double Prob, int32_t LoIx, int32_t HiIx) const;

  // --- ordering ---------------------------------------------------------------
  // Comb sort (shrink factor 1.3) of a clamped range.
  void SortElems(bool Ascending, int32_t LoIx, int32_t HiIx);
  void Mirror();
  // Uniform random permutation (Fisher-Yates) drawn from the platform's
  // generator, which it does not reseed.
  void ShuffleElems();

  // --- binary dump ----------------------------------------------------------------
  // Whole-vector range LoIx..HiIx: LoIx, HiIx and the elements, each as a
  // 10-byte extended float (doubles) or a 32-bit integer (integers). The
  // first form creates the memory stream when Stream is null; the caller
  // owns it. False when the stream refuses bytes.
  [[nodiscard]] bool SaveToStream(QEL_platform::TMemoryStream*& Stream, int32_t LoIx, int32_t HiIx) const;
  [[nodiscard]] bool SaveToStream(QEL_platform::TStream& Stream, int32_t LoIx, int32_t HiIx) const;
  // Reads a dump at the stream's position; the elements go to LoIx..HiIx.
  // With AdjustSize the vector takes the size HiIx (positions before LoIx
  // that grow into it are 0; at most 2^20 of them, so that a corrupt header
  // cannot demand a huge block). False, with the vector unchanged and the
  // stream back where it was, without a stream, for a header that is not a
  // range 1 <= LoIx <= HiIx, when the vector is too small (without
  // AdjustSize) and when the stream ends before the last element. On
  // success OnChange fires once per stored element and once more.
  [[nodiscard]] bool LoadFromStream(QEL_platform::TStream* Stream, bool AdjustSize);

  // Reads the text file of StoreOnFile: two integers LoIx and HiIx, then
  // HiIx - LoIx + 1 numbers, all separated by white space; further text is
  // ignored. Doubles read any decimal or exponent notation and the "Nan",
  // "+Inf" and "-Inf" the writer gives; integers are read as numbers and
  // rounded, halves to even, and must lie in the 32-bit range. Sizes and
  // events as LoadFromStream; an empty range (HiIx < LoIx, written for a
  // range beyond the vector) loads nothing and succeeds. False, with the
  // vector unchanged, when the file cannot be read, the header is not a
  // range, the vector is too small or a number is missing or invalid;
  // Error, when given, then receives the line and the cause (loaderror.h).
  // The ...OrThrow form raises EQELVectorError "FILE:LINE: reason".
  [[nodiscard]] bool LoadFromFile(const std::string& FileName, bool AdjustSize,
                                  QEL_qelbase::TLoadError* Error = nullptr);
  void LoadFromFileOrThrow(const std::string& FileName, bool AdjustSize);

 protected:
  // Ix - 1 when Ix lies in 1..NrOfElem; raises EQELVectorError otherwise.
  size_t CheckedIndex(int32_t Ix) const;
  template <typename Op>
  void ElementWise(const TVectorOf* Other, Op op);
  // Writes "LoIx HiIx" and one formatted value per line, CR LF ended:
  // LoIx and HiIx put in order, then LoIx raised to 1 and HiIx lowered to
  // NrOfElem. False when the file cannot be created or written.
  [[nodiscard]] bool StoreLines(int32_t LoIx, int32_t HiIx, const std::string& FileName,
                  std::string (*Format)(T Value, int32_t Precision), int32_t Precision) const;
  // The loaders' last step: the new size, then the values from LoIx on;
  // false, with nothing changed, when there is no room for the new size.
  bool StoreLoaded(int32_t LoIx, const std::vector<T>& Values, int32_t NewSize);
  // Whether a dump of LoIx..HiIx fits, or may be made to fit.
  bool CanTake(int32_t LoIx, int32_t HiIx, bool AdjustSize) const;
  std::vector<T> data_;
};

extern template class TVectorOf<double>;
extern template class TVectorOf<int32_t>;

class TIntVector;

class TVector : public TVectorOf<double> {
 public:
  using TVectorOf<double>::TVectorOf;
  TVector(TVector&&) = default;
  TVector& operator=(TVector&&) = default;

  // Resizes when n > 0 and n differs from NrOfElem; otherwise does nothing.
  void SetVecSize(int32_t n);

  // Scales to the given Euclidean length; raises "vector has zero length"
  // (bare message) for a zero vector.
  void SetVecLeng(double Length);
  // Subtracts the mean of all elements and returns it.
  double MeanCenter();
  // x := (x - Mean) / StdDev when StdDev > 0; hands Mean and StdDev back.
  void Standardize(double& Mean, double& StdDev);

  // Raw range. NumBins = round(|LastBin - FirstBin| / BinWidth), bin k
  // covering [FirstBin + (k-1) BinWidth, FirstBin + k BinWidth). Values below
  // FirstBin count as Underflow, values past the last bin as Overflow, NaNs
  // nowhere. False (nothing touched) for more than 500 bins, for no bin at
  // all, for a BinWidth that is not positive and without Histo. Histo is
  // cleared, then receives one SetVal per non-empty bin.
  [[nodiscard]] bool Histogram(int32_t LoIx, int32_t HiIx, double FirstBin, double LastBin, double BinWidth, TIntVector* Histo,
                 int32_t& Underflow, int32_t& Overflow, int32_t& MaxHistVal) const;

  // First line "LoIx HiIx" (the pair put in order, then LoIx raised to 1
  // and HiIx lowered to NrOfElem), then one value per line. Precision >= 0:
  // fixed with that many decimals; -1: exponent form in 13 characters; -2:
  // in 26 characters (17 decimals: an exact round trip). Below -2 counts as
  // 2, above 20 as 20. False when the file cannot be created or written.
  [[nodiscard]] bool StoreOnFile(int32_t LoIx, int32_t HiIx, int32_t Precision, const std::string& FileName) const;
};

class TIntVector : public TVectorOf<int32_t> {
 public:
  using TVectorOf<int32_t>::TVectorOf;
  TIntVector(TIntVector&&) = default;
  TIntVector& operator=(TIntVector&&) = default;

  void SetIntVecSize(int32_t n);
  // As TVector's, with plain decimal integers.
  [[nodiscard]] bool StoreOnFile(int32_t LoIx, int32_t HiIx, const std::string& FileName) const;
};

// Quick printing: the elements apart by blanks, each as the shortest text
// that reads back as the same number.
std::ostream& operator<<(std::ostream& Out, const TVectorOf<double>& V);
std::ostream& operator<<(std::ostream& Out, const TVectorOf<int32_t>& V);

}  // namespace QEL_vector
