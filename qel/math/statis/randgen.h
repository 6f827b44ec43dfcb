// TRandGen: random numbers of an arbitrary distribution given as a table.
//
// Method: rejection sampling against a table of R relative probabilities
// (each in 0..1) over [LowBorder, HighBorder). A candidate picks a bin
// uniformly and a uniform position in it; it is accepted with the
// probability found by linear interpolation between the bin's value and
// the next bin's (the last bin keeps its own value to its end). The
// expected number of attempts is R / (sum of the table), so a table whose
// largest entry is 1 (see Standardize) costs the least. Candidates come from
// the platform's uniform generator (seed RandSeed to replay a sequence).
//
// Bin i (1..R) starts at LowBorder + (HighBorder - LowBorder) (i - 1) / R.
// The table fillers set each bin to a density at its start without
// rescaling; call Standardize (or Normalize) when values exceed 1. A
// density that is not finite there (a pole) enters as 0.
//
// Errors are EQELStatisError in the component shape: a shortage of memory
// for the table, and GetRandNum when 100000 candidates in a row were
// rejected (a table of zeros, or nearly so), which it reports instead of
// returning a value that does not follow the distribution.
#pragma once

#include <cstdint>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_statis {

using QEL_qelbase::EQELStatisError;

class TRandGen : public QEL_platform::TComponent {
 public:
  // Interval [0, 0), 500 bins of probability 1.
  explicit TRandGen(QEL_platform::TComponent* AOwner = nullptr);
  ~TRandGen() override;

  double LowBorder = 0;
  double HighBorder = 0;
  int32_t Resolution() const { return static_cast<int32_t>(table_.size()); }
  // R forced into 10..4000; every bin becomes 1.0.
  void SetResolution(int32_t R);
  // 0 (get) or ignored (set) outside 1..R; p is clamped to 0..1.
  double GetProbability(int32_t i) const;
  void SetProbability(int32_t i, double p);
  // The start of bin i; LowBorder for i <= 0 and HighBorder for i > R.
  double GetLambda(int32_t i) const;
  // The bin holding x: 0 below LowBorder, R + 1 above HighBorder, else
  // floor((x - LowBorder) R / (HighBorder - LowBorder)) + 1 (so R + 1 for
  // HighBorder itself, and 1 for an interval of zero width).
  int32_t IndexOfLambda(double x) const;

  // A value of the distribution in [LowBorder, HighBorder).
  double GetRandNum();

  // Normalize maps the table linearly onto 0..1 (false, unchanged, when all
  // entries are equal); Standardize divides by the largest entry (false,
  // unchanged, when it is not positive).
  bool Normalize();
  bool Standardize();

  // Table fillers, each bin set to the density at its start.
  void UniformDistri();
  void NormalDistri(double Mean, double StdDev);  // exp(-(x - Mean)^2 / (2 StdDev^2))
  void WeibullDistri(double Shape, double Scale);
  void tDistri(int32_t df);                        // Student's t density
  void Chi2Distri(int32_t df);                     // 0 below 0
  void FDistri(int32_t df1, int32_t df2);          // 0 at and below 0

 private:
  template <typename F>
  void Fill(F&& Density);
  void Allocate(int32_t R, const char* Words);
  std::vector<double> table_;
};

}  // namespace QEL_statis
