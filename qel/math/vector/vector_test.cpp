// Storage, events, arithmetic, searches and ordering of TVector/TIntVector.
#include <qel/math/vector/vector.h>
#include <qel/math/vector/vector_testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <qel/platform/system/system.h>

namespace {

using QEL_vector::EQELVectorError;
using QEL_vector::TIntVector;
using QEL_vector::TVector;

using QEL_vector::test::CountChanges;
using QEL_vector::test::IntVec;
using QEL_vector::test::Vec;
using QEL_vector::test::Values;

// A default vector holds one element. Indices outside 1..NrOfElem read as 0, and writes there are
// dropped without an OnChange call. Only the write to index 1 counts as a change.
TEST(VectorStorage, FreshVectorAndCheckedAccess) {
  TVector v;
  // The reference counts OnChange calls from this point on. It stays valid because the handler
  // keeps the counter alive.
  int& changes = CountChanges(v);
  EXPECT_EQ(v.NrOfElem(), 1);
  EXPECT_EQ(v.GetVal(1), 0.0);
  EXPECT_EQ(v.GetVal(0), 0.0);
  EXPECT_EQ(v.GetVal(2), 0.0);
  v.SetVal(2, 5);
  v.SetVal(0, 5);
  // The most negative index must be refused like 0 and 2, with no change event.
  v.SetVal(std::numeric_limits<int32_t>::min(), 5);
  EXPECT_EQ(changes, 0);
  // Values reads NrOfElem values straight from Data. The single 0 proves that none of the three
  // writes landed.
  EXPECT_EQ(Values(v), std::vector<double>{0});
  v.SetVal(1, 7.5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(v.GetVal(1), 7.5);
}

// Resize returns false for sizes below 1 and keeps the content. A resize or SetVecSize to the
// current size, or an invalid SetVecSize, fires no OnChange.
TEST(VectorStorage, ResizeRules) {
  auto v = Vec({1, 2, 3});
  int& changes = CountChanges(*v);
  EXPECT_FALSE(v->Resize(0));
  EXPECT_FALSE(v->Resize(-3));
  EXPECT_TRUE(v->Resize(3));
  EXPECT_EQ(changes, 0);
  v->SetVecSize(0);
  v->SetVecSize(3);
  EXPECT_EQ(changes, 0);
  // Growing from 3 to 5 pads with zeros and fires exactly one change.
  EXPECT_TRUE(v->Resize(5));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Values(*v), (std::vector<double>{1, 2, 3, 0, 0}));
  // Shrinking with SetVecSize discards the tail elements.
  v->SetVecSize(2);
  EXPECT_EQ(Values(*v), (std::vector<double>{1, 2}));
  EXPECT_TRUE(v->Resize(4));  // the lost elements do not come back
  EXPECT_EQ(Values(*v), (std::vector<double>{1, 2, 0, 0}));

  // TIntVector keeps the same size rules, with SetIntVecSize as its size setter.
  auto iv = IntVec({4, -5});
  EXPECT_FALSE(iv->Resize(0));
  iv->SetIntVecSize(3);
  EXPECT_EQ(Values(*iv), (std::vector<int32_t>{4, -5, 0}));
}

// Each vector built with an owner joins that owner's component list. Deleting one takes it out of
// the list, and the owner's destructor frees whatever remains.
TEST(VectorStorage, OwnerFreesItsVectors) {
  // Run under ASan: a leak or a double free shows here.
  auto owner = std::make_unique<QEL_platform::TComponent>();
  auto* v = new TVector(owner.get());
  // The unnamed vector is freed only when the owner is destroyed at the end of the test.
  new TIntVector(owner.get());
  EXPECT_TRUE(v->Resize(100));
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete v;  // leaves the owner's list
  EXPECT_EQ(owner->ComponentCount(), 1);
}

// The bounds are put in order and clamped to 1..NrOfElem. For example, (3, 1) becomes 1..3, (-7,
// 2) becomes 1..2, (2, 99) becomes 2..3 and (5, 5) becomes 3..3.
TEST(VectorStorage, RangeNormalisation) {
  auto v = Vec({4, 5, 6});
  struct Case {
    int32_t lo, hi, want_lo, want_hi;
  } cases[] = {{0, 0, 1, 3}, {3, 1, 1, 3}, {-7, 2, 1, 2}, {2, 99, 2, 3}, {5, 5, 3, 3}};
  for (auto c : cases) {
    int32_t lo = c.lo, hi = c.hi;
    v->MakeValidElemRange(lo, hi);
    EXPECT_EQ(lo, c.want_lo) << c.lo << "," << c.hi;
    EXPECT_EQ(hi, c.want_hi) << c.lo << "," << c.hi;
  }
  // Sum uses the clamped range, where (0, 0) is element 1 alone.
  EXPECT_EQ(v->Sum(0, 0), 4);
  // The exchanged bounds cover all three elements: 4 + 5 + 6 = 15.
  EXPECT_EQ(v->Sum(3, 1), 15);
  // Both ends clamp, giving the same 15.
  EXPECT_EQ(v->Sum(-100, 100), 15);
}

// Each case runs one operation on a fresh {3, 1, 2} and checks how many OnChange calls it fires.
// Bulk operations fire one, and sorting a one-element range fires none. Shuffle, MeanCenter and
// Standardize fire none.
TEST(VectorEvents, CountsPerOperation) {
  auto src = Vec({1, 2, 3});
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*op)(TVector&, const TVector&);
    int changes;
  } cases[] = {
      {"Fill", [](TVector& v, const TVector&) { v.Fill(2); }, 1},
      {"Clear", [](TVector& v, const TVector&) { v.Clear(); }, 1},
      {"SMult", [](TVector& v, const TVector&) { v.SMult(2); }, 1},
      {"Add", [](TVector& v, const TVector& s) { v.Add(&s); }, 1},
      {"Subtract", [](TVector& v, const TVector& s) { v.Subtract(&s); }, 1},
      {"SetVecLeng", [](TVector& v, const TVector&) { v.SetVecLeng(1); }, 1},
      {"Mirror", [](TVector& v, const TVector&) { v.Mirror(); }, 1},
      {"SortElems", [](TVector& v, const TVector&) { v.SortElems(true, 1, 3); }, 1},
      {"SortElems one", [](TVector& v, const TVector&) { v.SortElems(true, 2, 2); }, 0},
      {"Clone", [](TVector& v, const TVector& s) { v.Clone(&s); }, 4},  // 3 SetVal + 1
      {"CopyFrom", [](TVector& v, const TVector& s) { v.CopyFrom(&s, 1, 3, 2); }, 3},  // 2 land + 1
      {"Shuffle", [](TVector& v, const TVector&) { v.ShuffleElems(); }, 0},
      {"MeanCenter", [](TVector& v, const TVector&) { v.MeanCenter(); }, 0},
      {"Standardize",
       [](TVector& v, const TVector&) {
         // The mean and deviation outputs are required by the signature but are not checked here.
         double m, s;
         v.Standardize(m, s);
       },
       0},
  };
  for (const auto& c : cases) {
    // A new vector and counter per case keep the counts from adding up across cases.
    auto v = Vec({3, 1, 2});
    int& changes = CountChanges(*v);
    c.op(*v, *src);
    EXPECT_EQ(changes, c.changes) << c.name;
  }
}

TEST(VectorArithmetic, ElementWiseAndProducts) {
  auto a = Vec({1, 2, 3});
  auto b = Vec({4, -5, 6});
  // The dot product is 1·4 + 2·(-5) + 3·6 = 12.
  EXPECT_EQ(a->DotProduct(b.get()), 4 - 10 + 18);
  a->Add(b.get());
  EXPECT_EQ(Values(*a), (std::vector<double>{5, -3, 9}));
  a->Subtract(b.get());
  // After the Subtract of b, a is back to {1, 2, 3}. Subtracting a from itself then zeroes every
  // element.
  a->Subtract(a.get());  // self subtraction is allowed
  EXPECT_EQ(Values(*a), (std::vector<double>{0, 0, 0}));
  // A zero vector has no direction, so it cannot be scaled to a length.
  EXPECT_THROW(a->SetVecLeng(3), EQELVectorError);
  // The call is repeated to inspect the message text.
  try {
    a->SetVecLeng(3);
  } catch (const EQELVectorError& e) {
    EXPECT_EQ(e.Message(), "vector has zero length");
  }

  auto c = Vec({3, 4});
  // The length of {3, 4} is sqrt(9 + 16) = 5.
  EXPECT_EQ(c->CalcVecLeng(), 5);
  // Scaling by 10 / 5 = 2 gives {6, 8}.
  c->SetVecLeng(10);
  EXPECT_EQ(Values(*c), (std::vector<double>{6, 8}));
  // Extended accumulation: no overflow of the squares.
  auto big = Vec({3e200, 4e200});
  // The squares 9e400 and 1.6e401 lie beyond the double range of about 1.8e308. A plain double sum
  // would give infinity here.
  EXPECT_DOUBLE_EQ(big->CalcVecLeng(), 5e200);

  // A missing operand does nothing; different sizes raise, named.
  a->Add(nullptr);
  EXPECT_EQ(a->DotProduct(nullptr), 0);
  // A named vector prefixes its error messages with Component "va".
  a->SetName("va");
  try {
    // The vectors have sizes 3 and 2, so the Add must throw.
    a->Add(c.get());
    // FAIL is reached only if the Add did not throw.
    FAIL();
  } catch (const EQELVectorError& e) {
    EXPECT_EQ(e.Message(), "Component \"va\": vectors have different dimensions");
  }
  EXPECT_THROW(a->DotProduct(c.get()), EQELVectorError);
  // The failed Add and DotProduct left a unchanged.
  EXPECT_EQ(Values(*a), (std::vector<double>{0, 0, 0}));
}

// Correlate sums a_i · b_(i+shift). Shift 1 pairs a_1 with b_2, giving 20. Shift -1 gives a_2·b_1
// + a_3·b_2 = 80. The extreme shifts must give 0 without overflowing the index.
TEST(VectorArithmetic, CorrelateShifts) {
  auto a = Vec({1, 2, 3});
  auto b = Vec({10, 20});
  // Other's positions outside 1..2 count as 0.
  struct Case {
    int32_t shift;
    double want;
  } cases[] = {{0, 1 * 10 + 2 * 20}, {1, 1 * 20}, {-1, 2 * 10 + 3 * 20}, {-2, 3 * 10}, {2, 0}, {-3, 0},
               {std::numeric_limits<int32_t>::max(), 0}, {std::numeric_limits<int32_t>::min(), 0}};
  for (auto c : cases) EXPECT_EQ(a->Correlate(b.get(), c.shift), c.want) << c.shift;
}

TEST(VectorArithmetic, CloneAndCopyFrom) {
  auto src = Vec({1, 2, 3, 4});
  TVector v;
  // Clone takes over both the size and the values of its source.
  v.Clone(src.get());
  EXPECT_EQ(Values(v), Values(*src));
  // A null source leaves the vector as it was, with 4 elements.
  v.Clone(nullptr);
  EXPECT_EQ(v.NrOfElem(), 4);

  auto d = Vec({0, 0, 0});
  // The exchanged range 2..4 starts at destination position 0. Source 3 therefore lands at 1 and
  // source 4 at 2, while position 3 keeps its 0.
  d->CopyFrom(src.get(), 4, 2, 0);  // clamped and exchanged: 2..4 to 0.. (first dropped)
  EXPECT_EQ(Values(*d), (std::vector<double>{3, 4, 0}));
  // Overlapping copy inside one vector moves the original values.
  auto o = Vec({1, 2, 3, 4, 5});
  // Source 1..4 is copied to positions 2..5. The result reads the original values, as if the
  // source were copied out first.
  o->CopyFrom(o.get(), 1, 4, 2);
  EXPECT_EQ(Values(*o), (std::vector<double>{1, 1, 2, 3, 4}));
  // The destination lies past the end, so nothing lands.
  o->CopyFrom(o.get(), 1, 5, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Values(*o), (std::vector<double>{1, 1, 2, 3, 4}));
}

TEST(IntVectorArithmetic, SixtyFourBitSumsAndWrappingElements) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  const int32_t small = std::numeric_limits<int32_t>::min();
  auto v = IntVec({big, big, big});
  // The 64-bit sum 3 · 2147483647 = 6442450941 does not fit in 32 bits.
  EXPECT_EQ(v->Sum(1, 3), 3LL * big);
  auto two = IntVec({big, big});
  EXPECT_EQ(two->DotProduct(two.get()), 2LL * big * big);  // beyond 32 bits, within 64
  auto w = IntVec({small, small});
  // Each square is 2^62, so the two sum to 2^63. That exceeds the int64 maximum and wraps to the
  // most negative value, which the cast of the bit pattern expresses.
  EXPECT_EQ(w->DotProduct(w.get()), static_cast<int64_t>(uint64_t{1} << 63));  // wraps, defined
  // Shift 1 pairs only element 1 with element 2: (-2^31)^2 = 2^62.
  EXPECT_EQ(w->Correlate(w.get(), 1), int64_t{1} << 62);
  auto one = IntVec({big, 1});
  auto add = IntVec({1, 1});
  one->Add(add.get());  // element arithmetic stays 32-bit, wrapping
  // 2147483647 + 1 wraps to the int32 minimum, and 1 + 1 = 2.
  EXPECT_EQ(Values(*one), (std::vector<int32_t>{small, 2}));
  one->SMult(-1);
  // Negating the minimum wraps back to the minimum, and 2 becomes -2.
  EXPECT_EQ(Values(*one), (std::vector<int32_t>{small, -2}));
  // sqrt(2 · 2^62) = sqrt(2) · 2^31, computed with no integer overflow.
  EXPECT_DOUBLE_EQ(w->CalcVecLeng(), std::sqrt(2.0) * 2147483648.0);
}

// Find returns the index of the element nearest to the value within the clamped, ordered range.
TEST(VectorSearch, FindClosest) {
  auto v = Vec({1, 2, 3, 4});
  EXPECT_EQ(v->Find(0, 0, 2.5), 2);  // tie goes to the lower index
  // In range 3..4, element 3 lies 0.5 away and element 4 lies 1.5 away.
  EXPECT_EQ(v->Find(3, 4, 2.5), 3);
  // The range is exchanged to 3..4. Element 3, at value 3, is nearest to -100.
  EXPECT_EQ(v->Find(4, 3, -100), 3);
  // Distances at or beyond the clamp give 0.
  auto huge = Vec({1.7e308, -1.7e308});
  EXPECT_EQ(huge->Find(0, 0, 0), 0);
  // The distance to element 1 is 0.7e308 and finite. The distance to element 2 overflows, so
  // element 1 wins.
  EXPECT_EQ(huge->Find(0, 0, 1e308), 1);
  auto nan = Vec({std::nan(""), 5});
  // The NaN element never compares as closer, so element 2 is found.
  EXPECT_EQ(nan->Find(0, 0, 0), 2);

  auto iv = IntVec({std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max()});
  // The distance from the int32 minimum to the maximum is 2^32 - 1, beyond 32 bits. Element 3 is
  // at distance 0.
  EXPECT_EQ(iv->Find(0, 0, std::numeric_limits<int32_t>::max()), 3);  // no overflow in the distance
  // Of -5, the value 0 at index 2 is the closest.
  EXPECT_EQ(iv->Find(0, 0, -5), 2);
}

// The flag gives the sort direction: true for ascending, false for descending.
TEST(VectorSearch, FindInSorted) {
  auto up = Vec({1, 2, 3, 4});
  EXPECT_EQ(up->FindInSortedVector(true, 2.5), 3);  // tie goes to the upper
  EXPECT_EQ(up->FindInSortedVector(true, -10), 1);
  EXPECT_EQ(up->FindInSortedVector(true, 10), 4);
  EXPECT_EQ(up->FindInSortedVector(true, 2), 2);
  auto down = Vec({9, 7, 5, 3, 1});
  // An exact match returns its own index.
  EXPECT_EQ(down->FindInSortedVector(false, 5), 3);
  // The value 6.9 lies 0.1 from 7 at index 2 and 1.9 from 5.
  EXPECT_EQ(down->FindInSortedVector(false, 6.9), 2);
  // Values beyond either end clamp to the first or last index.
  EXPECT_EQ(down->FindInSortedVector(false, 100), 1);
  EXPECT_EQ(down->FindInSortedVector(false, -100), 5);
  TVector one;
  // The default vector has one element, which is always the answer.
  EXPECT_EQ(one.FindInSortedVector(true, 42), 1);
  // Agrees with the nearest neighbour on a long random sorted vector.
  QEL_platform::RandSeed = 7;
  auto v = Vec(std::vector<double>(1000));
  // The elements are 0, 2, ..., 1998. A probe between them is at most 1 from an element, which is
  // the bound checked below.
  for (int i = 0; i < 1000; ++i) v->Data()[i] = i * 2.0;
  for (int k = 0; k < 200; ++k) {
    double x = QEL_platform::Random() * 2000 - 1;
    int32_t ix = v->FindInSortedVector(true, x);
    double best = std::fabs(v->GetVal(ix) - x);
    EXPECT_LE(best, 1.0 + 1e-12) << x;
  }
  auto iv = IntVec({-10, 0, 10, 20});
  // The value 5 ties between 0 and 10 and goes to the upper index, 3.
  EXPECT_EQ(iv->FindInSortedVector(true, 5), 3);
  // The value 4 is closer to 0, at index 2.
  EXPECT_EQ(iv->FindInSortedVector(true, 4), 2);
}

TEST(VectorSearch, MinMax) {
  auto v = Vec({3, -1, 7, 2});
  double lo, hi;
  // The range (0, 0) is clamped to element 1 alone.
  v->MinMax(0, 0, lo, hi);  // clamped: element 1 alone
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 3);
  // The exchanged range becomes 1..4.
  v->MinMax(4, 1, lo, hi);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 7);
  auto n = Vec({std::nan(""), 2});
  // The NaN is skipped, so only 2 sets the minimum and maximum.
  n->MinMax(1, 2, lo, hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 2);

  // The integer cases use the int32 extremes as real values, including a vector made only of the
  // minimum and a single maximum.
  const int32_t small = std::numeric_limits<int32_t>::min();
  struct Case {
    std::vector<int32_t> v;
    int32_t lo, hi;
  } cases[] = {{{small, small}, small, small},
               {{5, small, 3}, small, 5},
               {{std::numeric_limits<int32_t>::max()}, std::numeric_limits<int32_t>::max(),
                std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cases) {
    auto iv = IntVec(c.v);
    int32_t ilo, ihi;
    iv->MinMax(1, iv->NrOfElem(), ilo, ihi);
    EXPECT_EQ(ilo, c.lo);
    EXPECT_EQ(ihi, c.hi);
  }
}

// The sort reports each exchange through OnSortExchange with 1-based positions. Swapping the same
// positions on a copy must give the sorted result.
TEST(VectorOrder, CombSortWithExchangeEvents) {
  auto v = Vec({5, 3, 9, 1, 4, 4, 8});
  // Replaying the reported exchanges on a copy must reproduce the result.
  auto replay = Values(*v);
  int events = 0;
  // Every event names the vector as its sender, with the what code and the last two arguments set
  // to 0.
  v->OnSortExchange = [&](QEL_platform::TObject* s, uint8_t what, int32_t i, int32_t j, int32_t f, int32_t l) {
    EXPECT_EQ(s, v.get());
    EXPECT_EQ(what, 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(l, 0);
    // The reported positions are 1-based, so 1 is subtracted for the std::vector copy.
    std::swap(replay[i - 1], replay[j - 1]);
    ++events;
  };
  v->SortElems(true, 2, 6);  // only 3, 9, 1, 4, 4
  EXPECT_EQ(Values(*v), (std::vector<double>{5, 1, 3, 4, 4, 9, 8}));
  EXPECT_EQ(replay, Values(*v));
  EXPECT_GT(events, 0);
  // The range is clamped to 1..7 and sorted in descending order. The replay must still match.
  v->SortElems(false, 0, 100);
  EXPECT_EQ(Values(*v), (std::vector<double>{9, 8, 5, 4, 4, 3, 1}));
  EXPECT_EQ(replay, Values(*v));
  events = 0;
  v->SortElems(false, 1, 7);  // already sorted: no exchanges
  EXPECT_EQ(events, 0);

  // Long random data sorts correctly in both directions, NaNs do not hang.
  QEL_platform::RandSeed = 11;
  auto r = IntVec(std::vector<int32_t>(5000));
  // With many equal values among 5000 elements, duplicates occur throughout the data.
  for (int32_t i = 1; i <= 5000; ++i) r->Data()[i - 1] = QEL_platform::Random(100) - 50;
  r->SortElems(true, 1, 5000);
  EXPECT_TRUE(std::is_sorted(r->Data(), r->Data() + 5000));
  r->SortElems(false, 1, 5000);
  EXPECT_TRUE(std::is_sorted(r->Data(), r->Data() + 5000, std::greater<>()));
  auto n = Vec({3, std::nan(""), 1, 2});
  // No result is checked: the sort only has to finish with a NaN present.
  n->SortElems(true, 1, 4);
}

TEST(VectorOrder, MirrorAndShuffle) {
  auto v = Vec({1, 2, 3, 4, 5});
  // Mirror reverses the element order in place.
  v->Mirror();
  EXPECT_EQ(Values(*v), (std::vector<double>{5, 4, 3, 2, 1}));

  // The shuffle leaves the generator's stream alone (no reseeding): the
  // same seed gives the same permutation.
  QEL_platform::RandSeed = 1234;
  auto a = IntVec({1, 2, 3, 4, 5, 6, 7, 8});
  a->ShuffleElems();
  QEL_platform::RandSeed = 1234;
  auto b = IntVec({1, 2, 3, 4, 5, 6, 7, 8});
  b->ShuffleElems();
  EXPECT_EQ(Values(*a), Values(*b));
  // The shuffle must produce a permutation, with no value lost or repeated.
  auto sorted = Values(*a);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  // Unbiased: every one of the 6 permutations of 3 elements is equally
  // likely. Chi-square with 5 degrees of freedom, 60000 draws; the
  // 0.999 quantile is 20.5. (The classic "n random transpositions" shuffle
  // fails this with a chi-square in the hundreds.)
  std::map<std::vector<int32_t>, int> seen;
  QEL_platform::RandSeed = 99;
  const int draws = 60000;
  for (int k = 0; k < draws; ++k) {
    auto p = IntVec({1, 2, 3});
    p->ShuffleElems();
    ++seen[Values(*p)];
  }
  // All six orders of 3 elements must appear.
  ASSERT_EQ(seen.size(), 6u);
  double chi2 = 0, expect = draws / 6.0;
  // Each term is (observed - expected)^2 / expected, where expected = 60000 / 6 = 10000.
  for (auto& [perm, count] : seen) chi2 += (count - expect) * (count - expect) / expect;
  EXPECT_LT(chi2, 20.5);
}

}  // namespace
