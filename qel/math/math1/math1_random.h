// Simple random generators.
//
// BRandom, CRandom and GRandom draw from the platform's process-wide uniform
// generator (QEL_platform::Random, seeded through RandSeed/Randomize), so
// seeding that generator replays them. LongRand is a generator of its own:
// the combination of three multiplicative congruential generators with
// moduli near 10^6 (an L'Ecuyer-style combination), fine for simulations
// that need a second, independently seeded stream, not for cryptography.
//
// Process-wide state, unguarded: the deviate GRandom keeps for its next
// call, and the three LongRand seeds. Both are constant-initialised (no
// deviate waiting; fixed non-zero seeds), so the sequences of a program that
// seeds nothing are the same on every run and whatever the load order of
// the libraries, and loading the library draws nothing from the platform's
// generator.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

namespace QEL_math1 {

// True with probability p (always for p >= 1, never for p <= 0).
bool BRandom(double Probability);

// Cauchy-distributed deviate: tan((r - 0.5) pi) * Scale + Location.
double CRandom(double Location, double Scale);

// Standard normal deviate by the polar method; every second call returns
// the deviate cached by the call before.
double GRandom();

// One step of the polar method on a uniform source (a callable giving
// values in [0, 1)): two independent standard normal deviates. Pairs
// whose p^2 + q^2 falls outside (0, 1) are drawn again; the zero case would take the logarithm of 0. GRandom
// uses it on the platform's generator; a caller with a generator of its own
// can use it the same way.
template <typename Uniform>
std::pair<double, double> PolarGaussPair(Uniform&& uniform) {
  double p, q, s;
  do {
    p = 2 * uniform() - 1;
    q = 2 * uniform() - 1;
    s = p * p + q * q;
  } while (s >= 1 || s == 0);
  const double f = std::sqrt(-2 * std::log(s) / s);
  return {q * f, p * f};
}

// Uniform deviate in [0, 1). A non-zero Seed restarts the sequence from a
// state derived from it; 0 continues it. Every seed gives a usable state:
// a component that would come out 0 (and so stay 0 for ever) is replaced by
// a fixed non-zero value.
double LongRand(int32_t Seed);

}  // namespace QEL_math1
