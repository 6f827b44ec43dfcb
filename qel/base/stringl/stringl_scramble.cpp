/*
 * Maps each byte through one of two 256-entry tables held in a function-local static that is built
 * on first use from kStartSeed: forward for Scramble, backward for DeScramble. InitScramble
 * replaces both with tables built from a new seed.
 */
#include <qel/base/stringl/stringl_scramble.h>

#include <array>

#include <qel/platform/system/system.h>

namespace QEL_stringl {

namespace {

struct ScrambleTables {
  std::array<uint8_t, 256> forward{}, backward{};
};

constexpr uint64_t kStartSeed = 0x5EEDC0DE;

ScrambleTables BuildTables(uint64_t seed) {
  ScrambleTables t;
  uint64_t saved = QEL_platform::RandSeed;
  QEL_platform::RandSeed = seed;
  std::array<bool, 256> used{};
  // Starting at 1 leaves entry 0 zero in both tables, so NUL maps to itself; redrawing until k is
  // unused makes backward the inverse of forward.
  for (int i = 1; i <= 255; ++i) {
    int k;
    do k = QEL_platform::Random(255) + 1;
    while (used[k]);
    used[k] = true;
    t.forward[i] = static_cast<uint8_t>(k);
    t.backward[k] = static_cast<uint8_t>(i);
  }
  QEL_platform::RandSeed = saved;
  return t;
}

ScrambleTables& Tables() {
  static ScrambleTables tables = BuildTables(kStartSeed);
  return tables;
}

std::string Map(std::string S, const std::array<uint8_t, 256>& table) {
  for (char& c : S) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
  return S;
}

}  // namespace

void InitScramble(uint64_t Seed) { Tables() = BuildTables(Seed); }
std::string Scramble(std::string S) { return Map(std::move(S), Tables().forward); }
std::string DeScramble(std::string S) { return Map(std::move(S), Tables().backward); }

}  // namespace QEL_stringl
