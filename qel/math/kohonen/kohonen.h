// TKohonen: a self-organising (Kohonen) map.
//
// A rectangular grid of SizeX x SizeY neurons, each holding a weight vector
// of NrOfInSens components, learns the distribution of the rows of a data
// matrix: for every object the best-matching neuron (smallest squared
// Euclidean distance) and its neighbours within a square window of radius R
// move towards the object. Over the T training steps both R and the
// learning rate shrink with f^2, f = (T - s) / T:
//   R(s) = round(f^2 (InitialNeighbors - 1) + 1),  alpha(s) = f^2 InitialAlpha,
// and each neuron of the window moves by alpha / (sqrt(d^2 - g) + 1) of its
// difference to the object (d^2 its own squared distance, g the winner's),
// so neurons far from the object in weight space move less. With Cyclic the
// grid is a torus and the window is limited to less than half the grid, so
// no neuron is moved twice for one object.
//
// Cost: O(SizeX SizeY NrOfInSens) per object and step for the winner search,
// which dominates; the weights lie in one contiguous block, neuron by neuron.
// Results depend on the random start (the platform's generator: seed
// RandSeed for reproducible maps).
//
// Stored form: the tagged envelope, root "kohonen" (comment kind
// "TKohonen", id = the identifier given), with the elements
//   <sizex>, <sizey>, <nrinsens>, <comment>, <maxneighb> (InitialNeighbors),
//   <maxsteps> (NrOfTrnSteps), <maxalpha> (InitialAlpha), <curstep>,
//   <cyclic> (TRUE/FALSE), one <cell x=.. y=..> per neuron holding its
//   weights separated by blanks, one <meanstddev sensor=..> per input
//   holding mean and standard deviation, and the closing </kohonen>.
// Numbers are the shortest text that reads back to the same double, and the
// comment escapes "\", "<", ">", "&" and control characters as "\#hh", so
// a stored map reads back exactly. The readers accept only a complete,
// consistent map (every neuron and every input exactly once, sizes
// positive, every number well-formed) and otherwise return false with the
// map unchanged; memory grows with the input, never with announced sizes.
// The training data are not stored. The boolean of the writers asks for
// the "<?xml ...?>" header line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qel/base/qelbase/qelbase.h>
#include <qel/math/matrix/matrix.h>
#include <qel/math/vector/vector.h>
#include <qel/platform/classes/classes.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/textfile/textfile.h>

namespace QEL_kohonen {

enum TKohonenXMLTag : uint8_t {
  xmlSizeX, xmlSizeY, xmlComment, xmlNrInsens, xmlMaxNeighb, xmlMaxSteps, xmlMaxAlpha, xmlCurStep, xmlCyclic,
  xmlCell, xmlMeanStdDev, xmlEndKohonen, xmlInvalid
};
// Tag names of the stored form, indexed by TKohonenXMLTag.
inline constexpr QEL_qelbase::TNameTable<13> xmlKohonenTags = {
    "sizex", "sizey", "comment", "nrinsens", "maxneighb", "maxsteps", "maxalpha",
    "curstep", "cyclic", "cell", "meanstddev", "/kohonen", "invalidtag"};

class TKohonen : public QEL_platform::TComponent {
 public:
  // 1 x 1 neurons of one input, radius 2, rate 1.0, 200 steps, not cyclic,
  // one row of training data; random weights.
  explicit TKohonen(QEL_platform::TComponent* AOwner = nullptr);
  ~TKohonen() override;

  std::string Comment;
  int32_t InitialNeighbors = 2;
  double InitialAlpha = 1.0;
  int32_t NrOfTrnSteps = 200;
  bool Cyclic = false;
  QEL_qelbase::TOnPercentDoneEvent OnFeedback;

  int32_t SizeX() const { return sizeX_; }
  int32_t SizeY() const { return sizeY_; }
  int32_t NrOfInSens() const { return nIn_; }
  int32_t CurrentStep() const { return step_; }
  // Values <= 0 are ignored; otherwise the weights start again, all 0.
  // SetNumInsens also gives the training data NrOfInSens columns (keeping
  // the number of rows) and resets means and standard deviations to 0.
  void SetSizeX(int32_t n);
  void SetSizeY(int32_t n);
  void SetNumInsens(int32_t n);

  // The training data become a copy of Mat, NrOfInSens its column count;
  // weights, means and standard deviations start again at 0. Nothing
  // happens for a matrix without columns.
  void SetDataMat(const QEL_matrix::TMatrix& Mat);
  const QEL_matrix::TMatrix& DataMat() const { return *data_; }
  // Standardises the columns of the training data in place and keeps their
  // means and standard deviations for ApplyIt and GetWeight.
  void StandardizeData();
  double Mean(int32_t i) const { return means_->GetVal(i); }
  double StdDev(int32_t i) const { return sds_->GetVal(i); }

  // Every weight (r - 0.5) * 0.2, r uniform in [0, 1).
  void SetWeigtsToRandom();
  // Step 1, random weights, then ContinueTraining.
  void Trainit();
  // Trains from the current step until step NrOfTrnSteps is reached or
  // AbortTraining is called (tested once per step; the flag is cleared at
  // the start and the end). OnFeedback(Self, round(100 s / T)) after each
  // step s.
  void ContinueTraining();
  void AbortTraining() { abort_ = true; }
  // The radius and learning rate of step Step (see above), and the window
  // half-widths used for radius R on this grid.
  int32_t NeighborhoodRadius(int32_t Step) const;
  double LearningRate(int32_t Step) const;
  void WindowRadii(int32_t R, int32_t& Rx, int32_t& Ry) const;

  // The best-matching neuron for Input (in the units of the data before
  // standardisation); Dist is its squared distance in the training scale.
  // X and Y stay as they were when the grid is empty. A NaN distance ranks
  // behind every number; when no distance is a finite number (a NaN input,
  // or values beyond the double range) the first neuron wins, X = Y = 1,
  // with Dist NaN or infinity, rather than X and Y left undefined.
  void ApplyIt(const QEL_vector::TVector& Input, int32_t& X, int32_t& Y, double& Dist) const;
  // Weight i of neuron (X, Y) in the units of the data before
  // standardisation; 0 outside the grid.
  double GetWeight(int32_t X, int32_t Y, int32_t i) const;
  // The weight as trained (standardised units); 0 outside the grid.
  double GetRawWeight(int32_t X, int32_t Y, int32_t i) const;
  void SetRawWeight(int32_t X, int32_t Y, int32_t i, double Value);
  void DoFeedback(int32_t Percent);

  // ---- stored maps --------------------------------------------------------
  // Writers: errors of the file layer propagate, except in SaveAsXMLFile,
  // which reports them as false. Readers: the map with identifier DataID
  // (the first map when empty); false, map unchanged, for anything else. The
  // stream reader leaves the stream after the map, or where it was on
  // failure.
  void WriteToXMLStream(QEL_platform::TStream& Stream, bool CreateHeader, const std::string& DataID) const;
  void WriteToOpenXMLFile(QEL_platform::TTextFile& File, bool CreateHeader, const std::string& DataID) const;
  bool SaveAsXMLFile(const std::string& FileName, const std::string& DataID) const;
  bool ReadFromXMLStream(QEL_platform::TStream& Stream, const std::string& DataID);
  bool ReadFromOpenXMLFile(QEL_platform::TTextFile& File, const std::string& DataID);
  bool LoadFromXMLFile(const std::string& FileName, const std::string& DataID);

  // The state a stored map carries (kohonen_xml.cpp).
  struct TStoredMap;

 private:
  size_t At(int32_t X, int32_t Y) const {
    return (static_cast<size_t>(Y - 1) * sizeX_ + static_cast<size_t>(X - 1)) * nIn_;
  }
  void NewWeights();
  void ResetScales();
  // The neuron closest to u (n values); the first of equal distances.
  void Winner(const double* u, int32_t& X, int32_t& Y, double& Dist) const;
  void TrainStep(int32_t Step);
  std::vector<std::string> XMLLines(bool CreateHeader, const std::string& DataID) const;
  void Take(TStoredMap& Map);

  int32_t sizeX_ = 1, sizeY_ = 1, nIn_ = 1;
  int32_t step_ = 1;
  bool abort_ = false;
  std::vector<double> weights_;  // neuron (x, y) at At(x, y), its inputs in order
  std::unique_ptr<QEL_matrix::TMatrix> data_;
  std::unique_ptr<QEL_vector::TVector> means_, sds_;
};

}  // namespace QEL_kohonen
