/*
 * Checks that NextCombination and NextPermutation walk their orders from the first element, and
 * that they refuse exhausted or malformed input and leave it unchanged.
 */
#include <qel/base/dstruct/combinatorics.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace QEL_dstruct;
using QEL_qelbase::TBytes;

namespace {

// Joins the decimal values of b[1..b[0]] with no separator, so the result reads unambiguously only
// while every value is a single digit, as in these tests.
std::string Digits(const TBytes& b) {
  std::string s;
  for (size_t i = 1; i <= b[0]; ++i) s += std::to_string(b[i]);
  return s;
}

}  // namespace

TEST(Combinatorics, CombinationsInLexicographicOrder) {
  TBytes comb{2, 1, 2};
  std::string seen = Digits(comb);
  while (NextCombination(comb, 4)) seen += " " + Digits(comb);
  EXPECT_EQ(seen, "12 13 14 23 24 34");
  EXPECT_EQ(comb, (TBytes{2, 3, 4}));

  TBytes c{3, 1, 2, 3};
  std::set<TBytes> all{c};
  while (NextCombination(c, 8)) all.insert(c);
  // C(8, 3) = 56, so every step must give a new subset.
  EXPECT_EQ(all.size(), 56u);

  TBytes full{3, 1, 2, 3};
  EXPECT_FALSE(NextCombination(full, 3));
  TBytes k0{0};
  EXPECT_FALSE(NextCombination(k0, 5));
  TBytes too_short{3, 1, 2};
  EXPECT_FALSE(NextCombination(too_short, 5));
  EXPECT_EQ(too_short, (TBytes{3, 1, 2}));
  // With k = 1 and N = 255 the last value is N - k + 1 = 255, so 255 is already final. N = 256 is
  // rejected by the N > 255 check.
  TBytes big{1, 255};
  EXPECT_FALSE(NextCombination(big, 255));
  TBytes b2{1, 254};
  EXPECT_TRUE(NextCombination(b2, 255));
  EXPECT_EQ(b2[1], 255);
  EXPECT_FALSE(NextCombination(b2, 256));
}

TEST(Combinatorics, PermutationsVisitAllOnce) {
  TBytes perm{3, 1, 2, 3};
  std::string seen = Digits(perm);
  while (NextPermutation(perm)) seen += " " + Digits(perm);
  EXPECT_EQ(seen, "123 213 231 132 312 321");
  EXPECT_EQ(perm, (TBytes{3, 3, 2, 1}));

  // For n = 1 the first call already fails because there is no level a >= 2, which gives one step
  // and matches 1! = 1.
  for (uint8_t n = 1; n <= 6; ++n) {
    TBytes p{n};
    for (uint8_t i = 1; i <= n; ++i) p.push_back(i);
    std::set<TBytes> all{p};
    size_t steps = 1;
    while (NextPermutation(p)) {
      all.insert(p);
      ++steps;
    }
    size_t factorial = 1;
    for (size_t i = 2; i <= n; ++i) factorial *= i;
    EXPECT_EQ(all.size(), factorial);
    EXPECT_EQ(steps, factorial);
  }

  TBytes not_a_perm{3, 2, 2, 3};
  EXPECT_FALSE(NextPermutation(not_a_perm));
  EXPECT_EQ(not_a_perm, (TBytes{3, 2, 2, 3}));
  TBytes empty, zero{0}, too_short{4, 1, 2};
  EXPECT_FALSE(NextPermutation(empty));
  EXPECT_FALSE(NextPermutation(zero));
  EXPECT_FALSE(NextPermutation(too_short));
}
