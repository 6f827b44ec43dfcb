#include <qel/math/math1/math1_random.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <qel/platform/system/system.h>

namespace QEL_math1 {

using QEL_platform::Random;

namespace {

// The waiting second deviate of the polar method.
constinit bool g_gauss_waiting = false;
constinit double g_gauss_value = 0;

constexpr int32_t kM1 = 1001003, kM2 = 990923, kM3 = 1400423;
constexpr int32_t kA1 = 1187, kA2 = 983, kA3 = 1283;

// The three LongRand components, each in 1..modulus-1.
constinit int32_t g_s1 = 271828, g_s2 = 314159, g_s3 = 141421;

// |v| mod kM2 without overflow for any 32-bit v.
int32_t AbsMod(int32_t v) { return static_cast<int32_t>(std::llabs(static_cast<int64_t>(v)) % kM2); }

}  // namespace

bool BRandom(double Probability) { return Probability >= 1 || Random() < Probability; }

double CRandom(double Location, double Scale) {
  return std::tan((Random() - 0.5) * std::numbers::pi) * Scale + Location;
}

double GRandom() {
  if (g_gauss_waiting) {
    g_gauss_waiting = false;
    return g_gauss_value;
  }
  const auto [first, second] = PolarGaussPair([] { return Random(); });
  g_gauss_value = second;
  g_gauss_waiting = true;
  return first;
}

double LongRand(int32_t Seed) {
  if (Seed != 0) {
    int32_t a = Seed % kM2;
    uint32_t ua = static_cast<uint32_t>(a);
    g_s1 = AbsMod(a);
    g_s2 = AbsMod(static_cast<int32_t>(ua ^ (ua << 8)));
    g_s3 = AbsMod(static_cast<int32_t>(ua ^ (ua << 16)));
    // A zero component would stay zero: a seed that is a multiple of kM2
    // would otherwise give 0 for ever.
    if (g_s1 == 0) g_s1 = 271828;
    if (g_s2 == 0) g_s2 = 314159;
    if (g_s3 == 0) g_s3 = 141421;
  }
  g_s1 = static_cast<int32_t>(static_cast<int64_t>(g_s1) * kA1 % kM1);
  g_s2 = static_cast<int32_t>(static_cast<int64_t>(g_s2) * kA2 % kM2);
  g_s3 = static_cast<int32_t>(static_cast<int64_t>(g_s3) * kA3 % kM3);
  double sum = static_cast<double>(g_s1) / kM1 + static_cast<double>(g_s2) / kM2 + static_cast<double>(g_s3) / kM3;
  return sum - std::floor(sum);
}

}  // namespace QEL_math1
