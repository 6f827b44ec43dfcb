// Training and use of the self-organising map.
#include <qel/math/kohonen/kohonen.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <qel/base/univconst/univconst.h>
#include <qel/platform/system/system.h>

namespace QEL_kohonen {

TKohonen::TKohonen(QEL_platform::TComponent* AOwner)
    : TComponent(AOwner),
      data_(std::make_unique<QEL_matrix::TMatrix>()),
      means_(std::make_unique<QEL_vector::TVector>()),
      sds_(std::make_unique<QEL_vector::TVector>()) {
  // The weights are allocated before they are randomised, since randomising only walks the
  // existing vector.
  data_->Resize(1, 1);
  ResetScales();
  NewWeights();
  SetWeigtsToRandom();
}

TKohonen::~TKohonen() = default;

void TKohonen::NewWeights() {
  // Swapping with a fresh zero vector reallocates to exactly sizeX*sizeY*nIn values, so every size
  // change discards trained weights; the first cast makes the product size_t.
  std::vector<double>(static_cast<size_t>(sizeX_) * sizeY_ * nIn_, 0.0).swap(weights_);
}

void TKohonen::ResetScales() {
  (void)means_->Resize(nIn_);
  (void)sds_->Resize(nIn_);
  // Zero means and spreads make ApplyIt and GetWeight pass values through unscaled, through their
  // sd == 0 branches.
  means_->Fill(0);
  sds_->Fill(0);
}

void TKohonen::SetSizeX(int32_t n) {
  // Non-positive sizes are ignored and keep the current map and weights.
  if (n <= 0) return;
  sizeX_ = n;
  NewWeights();
}

void TKohonen::SetSizeY(int32_t n) {
  if (n <= 0) return;
  sizeY_ = n;
  NewWeights();
}

void TKohonen::SetNumInsens(int32_t n) {
  if (n <= 0) return;
  nIn_ = n;
  NewWeights();
  data_->Resize(n, data_->NrOfRows());
  ResetScales();
}

void TKohonen::SetDataMat(const QEL_matrix::TMatrix& Mat) {
  // A matrix without columns is refused; otherwise the input count follows its columns, and
  // weights and scales are cleared.
  if (Mat.NrOfColumns() < 1) return;
  nIn_ = Mat.NrOfColumns();
  data_->Clone(&Mat);
  NewWeights();
  ResetScales();
}

void TKohonen::StandardizeData() { data_->StandardizeColumns(means_.get(), sds_.get()); }

void TKohonen::SetWeigtsToRandom() {
  // Centres Random() on 0 and scales it by 0.2, giving small weights on both sides of 0.
  for (double& w : weights_) w = (QEL_platform::Random() - 0.5) * 0.2;
}

int32_t TKohonen::NeighborhoodRadius(int32_t Step) const {
  // f falls from (N-1)/N at step 1 towards 0; with 100 steps and InitialNeighbors 5, step 50 gives
  // f = 0.5 and radius round(0.25*4 + 1) = 2.
  const double f = static_cast<double>(NrOfTrnSteps - Step) / NrOfTrnSteps;
  return static_cast<int32_t>(QEL_platform::Round(f * f * (InitialNeighbors - 1) + 1));
}

double TKohonen::LearningRate(int32_t Step) const {
  const double f = static_cast<double>(NrOfTrnSteps - Step) / NrOfTrnSteps;
  // The rate shrinks on the same quadratic schedule as the radius.
  return f * f * InitialAlpha;
}

void TKohonen::WindowRadii(int32_t R, int32_t& Rx, int32_t& Ry) const {
  // No window needs to reach beyond the map: a huge radius costs no more
  // than one that covers it.
  Rx = std::clamp(R, 0, std::max(sizeX_ - 1, 0));
  Ry = std::clamp(R, 0, std::max(sizeY_ - 1, 0));
  if (Cyclic) {
    // On a cyclic map a radius below half the size keeps the wrapped window from visiting a unit
    // twice; sizeX 10 allows Rx 4, nine distinct columns.
    if (Rx >= sizeX_ / 2) Rx = std::max(sizeX_ / 2 - 1, 0);
    if (Ry >= sizeY_ / 2) Ry = std::max(sizeY_ / 2 - 1, 0);
  }
}

void TKohonen::Winner(const double* u, int32_t& X, int32_t& Y, double& Dist) const {
  double best = std::numeric_limits<double>::infinity();
  int32_t bx = 0, by = 0;
  for (int32_t x = 1; x <= sizeX_; ++x)
    for (int32_t y = 1; y <= sizeY_; ++y) {
      const double* w = weights_.data() + At(x, y);
      double s = 0;
      for (int32_t i = 0; i < nIn_; ++i) {
        const double t = w[i] - u[i];
        s += t * t;
      }
      // A NaN distance ranks behind every number.
      if (bx == 0 || s < best || (std::isnan(best) && !std::isnan(s))) {
        best = s;
        bx = x;
        by = y;
      }
    }
  // Only when no unit was scanned do X, Y and Dist stay as passed.
  if (bx == 0) return;
  X = bx;
  Y = by;
  Dist = best;
}

void TKohonen::TrainStep(int32_t Step) {
  const int32_t R = NeighborhoodRadius(Step);
  const double alpha = LearningRate(Step);
  int32_t rx, ry;
  WindowRadii(R, rx, ry);
  // A data matrix whose column count differs from nIn_ trains nothing.
  const int32_t rows = data_->NrOfColumns() == nIn_ ? data_->NrOfRows() : 0;
  const double* d = data_->Data();
  for (int32_t o = 0; o < rows; ++o) {
    const double* u = d + static_cast<size_t>(o) * nIn_;
    int32_t wx = 0, wy = 0;
    double g = 0;
    Winner(u, wx, wy, g);
    if (wx == 0) return;
    for (int32_t dx = -rx; dx <= rx; ++dx) {
      int32_t x = wx + dx;
      if (Cyclic) {
        if (x < 1) x += sizeX_;
        // One wrap suffices because Rx stays below sizeX/2 on a cyclic map.
        if (x > sizeX_) x -= sizeX_;
      } else if (x < 1 || x > sizeX_) {
        continue;
      }
      for (int32_t dy = -ry; dy <= ry; ++dy) {
        int32_t y = wy + dy;
        if (Cyclic) {
          if (y < 1) y += sizeY_;
          if (y > sizeY_) y -= sizeY_;
        } else if (y < 1 || y > sizeY_) {
          continue;
        }
        double* w = weights_.data() + At(x, y);
        double d2 = 0;
        for (int32_t i = 0; i < nIn_; ++i) {
          const double t = w[i] - u[i];
          d2 += t * t;
        }
        // The winner moves by the full alpha; units farther from the sample in weight space move
        // less. max guards against d2 - g rounding below 0.
        const double t = alpha / (std::sqrt(std::max(d2 - g, 0.0)) + 1);
        for (int32_t i = 0; i < nIn_; ++i) w[i] += t * (u[i] - w[i]);
      }
    }
  }
}

void TKohonen::Trainit() {
  step_ = 1;
  SetWeigtsToRandom();
  // Restarts at step 1 with new random weights; ContinueTraining alone resumes from step_.
  ContinueTraining();
}

void TKohonen::ContinueTraining() {
  abort_ = false;
  // Steps run from step_ up to NrOfTrnSteps - 1; abort_ is cleared before and after, so a stop
  // request ends only the current run.
  while (!abort_ && NrOfTrnSteps > 0 && step_ < NrOfTrnSteps) {
    TrainStep(step_);
    DoFeedback(static_cast<int32_t>(QEL_platform::Round(100.0 * step_ / NrOfTrnSteps)));
    ++step_;
  }
  abort_ = false;
}

void TKohonen::ApplyIt(const QEL_vector::TVector& Input, int32_t& X, int32_t& Y, double& Dist) const {
  Dist = static_cast<double>(QEL_univconst::uc_MaxDouble);
  std::vector<double> u(nIn_);
  for (int32_t i = 1; i <= nIn_; ++i) {
    const double sd = sds_->GetVal(i);
    const double c = Input.GetVal(i) - means_->GetVal(i);
    // Inputs are standardised with the stored means and spreads before the search, so they match
    // data trained after StandardizeData.
    u[i - 1] = sd == 0 ? c : c / sd;
  }
  Winner(u.data(), X, Y, Dist);
}

double TKohonen::GetRawWeight(int32_t X, int32_t Y, int32_t i) const {
  if (X < 1 || X > sizeX_ || Y < 1 || Y > sizeY_ || i < 1 || i > nIn_) return 0.0;
  return weights_[At(X, Y) + (i - 1)];
}

void TKohonen::SetRawWeight(int32_t X, int32_t Y, int32_t i, double Value) {
  if (X < 1 || X > sizeX_ || Y < 1 || Y > sizeY_ || i < 1 || i > nIn_) return;
  weights_[At(X, Y) + (i - 1)] = Value;
}

double TKohonen::GetWeight(int32_t X, int32_t Y, int32_t i) const {
  if (X < 1 || X > sizeX_ || Y < 1 || Y > sizeY_ || i < 1 || i > nIn_) return 0.0;
  const double w = weights_[At(X, Y) + (i - 1)];
  const double sd = sds_->GetVal(i);
  // Maps a weight back to input units, inverting the scaling ApplyIt applies to inputs.
  return sd == 0 ? w + means_->GetVal(i) : w * sd + means_->GetVal(i);
}

void TKohonen::DoFeedback(int32_t Percent) {
  if (OnFeedback) OnFeedback(this, Percent);
}

}  // namespace QEL_kohonen
