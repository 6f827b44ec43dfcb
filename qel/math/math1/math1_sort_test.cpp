/*
 * Tests of the comb sort and insertion routines. Sorting is checked against std::sort for doubles,
 * floats and 32-bit integers in both directions, and the typed and untyped forms are checked to
 * make the same passes. The progress hooks are checked by replacing the process-wide
 * MathFeedBackProc with recorders that read the shared globals below. Each test that installs a
 * hook resets it to nullptr, so later tests sort without callbacks.
 */
#include <qel/math/math1/math1_sort.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace QEL_math1;
using namespace QEL_qelbase;

template <typename T>
std::vector<T> RandomData(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> dist(-20, 20);  // many duplicates
  std::vector<T> v(n);
  // Floating types get quarter steps, so values run -5.0..5.0; quarters are exact in binary, so
  // equality with std::sort holds exactly.
  for (auto& x : v) x = static_cast<T>(dist(gen)) / static_cast<T>(std::is_integral_v<T> ? 1 : 4);
  return v;
}

template <typename T>
void CheckSortsLikeStdSort() {
  for (size_t n : {0, 1, 2, 3, 10, 13, 31, 100, 1000})
    for (bool ascending : {true, false}) {
      std::vector<T> data = RandomData<T>(n, static_cast<unsigned>(n) + ascending);
      std::vector<T> want = data;
      if (ascending) {
        std::sort(want.begin(), want.end());
      } else {
        std::sort(want.begin(), want.end(), std::greater<T>());
      }
      SortArray(std::span<T>(data), ascending);
      EXPECT_EQ(data, want) << n << " " << ascending;
      // The untyped form sorts the same array the same way.
      std::vector<T> raw = RandomData<T>(n, static_cast<unsigned>(n) + ascending);
      // Maps T to the kind the untyped form reads: double to dnum, float to snum, int32_t to lnum.
      TVarKind kind = std::is_same_v<T, double> ? dnum : std::is_same_v<T, float> ? snum : lnum;
      // raw.data() serves as the position-1 element of the untyped form's 1..NumData range.
      SortArray(raw.data(), static_cast<int32_t>(n), kind, ascending);
      EXPECT_EQ(raw, want) << n << " " << ascending;
    }
}

TEST(SortArray, AgreesWithStdSortForEveryElementType) {
  CheckSortsLikeStdSort<double>();
  CheckSortsLikeStdSort<float>();
  CheckSortsLikeStdSort<int32_t>();
}

std::vector<int32_t> g_reported;
void Record(int32_t count) { g_reported.push_back(count); }

TEST(SortArray, ReportsEveryPassThroughTheHooks) {
  // Ten sorted values: gaps 7, 5, 3, 2, 1 and no exchange in the last pass.
  std::vector<double> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Starting at 100 shows the counter is incremented, not reset: five passes report 101..105.
  ProcStat = 100;
  g_reported.clear();
  MathFeedBackProc = Record;
  SortArray(std::span<double>(data), true);
  EXPECT_EQ(ProcStat, 105);
  EXPECT_EQ(g_reported, (std::vector<int32_t>{101, 102, 103, 104, 105}));
  // Reversed: the passes go on at gap 1 until one exchanges nothing.
  ProcStat = 0;
  // The already ascending data sorted descending is fully reversed, which needs extra gap-1
  // passes.
  SortArray(std::span<double>(data), false);
  EXPECT_GT(ProcStat, 5);
  EXPECT_EQ(data.front(), 10);
  // Unsupported kinds do nothing and report nothing.
  ProcStat = 0;
  g_reported.clear();
  SortArray(data.data(), 10, strg, true);
  SortArray(data.data(), 10, Bool, true);
  EXPECT_EQ(ProcStat, 0);
  EXPECT_TRUE(g_reported.empty());
  // Cleared so later tests never call Record.
  MathFeedBackProc = nullptr;
}

// The array as it stands after each pass, seen from the feedback hook.
const std::vector<int32_t>* g_watched = nullptr;
std::vector<std::vector<int32_t>> g_states;
// Copies the watched array on every hook call, that is after each pass.
void Snapshot(int32_t) { g_states.push_back(*g_watched); }

TEST(SortArray, ExchangeOrderPassByPass) {
  // Gaps 10, 7, 5, 3, 2, 1, 1 on 13 values, each pass comparing (i, i + gap)
  // from the left; the states after each pass are those of the textbook comb
  // sort with shrink factor 1.3, in both directions.
  struct Case {
    bool ascending;
    std::vector<std::vector<int32_t>> states;
  };
  const Case cases[] = {
      {true,
       {{3, 1, 7, 1, 8, 2, 6, 0, 5, 4, 9, 3, 7},
        {0, 1, 4, 1, 3, 2, 6, 3, 5, 7, 9, 8, 7},
        {0, 1, 3, 1, 3, 2, 6, 4, 5, 7, 9, 8, 7},
        {0, 1, 2, 1, 3, 3, 6, 4, 5, 7, 9, 8, 7},
        {0, 1, 2, 1, 3, 3, 5, 4, 6, 7, 7, 8, 9},
        {0, 1, 1, 2, 3, 3, 4, 5, 6, 7, 7, 8, 9},
        {0, 1, 1, 2, 3, 3, 4, 5, 6, 7, 7, 8, 9}}},
      {false,
       {{9, 3, 7, 1, 8, 2, 6, 0, 5, 4, 3, 1, 7},
        {9, 5, 7, 3, 8, 7, 6, 0, 3, 4, 1, 1, 2},
        {9, 6, 7, 3, 8, 7, 5, 2, 3, 4, 1, 1, 0},
        {9, 8, 7, 5, 6, 7, 4, 2, 3, 3, 1, 1, 0},
        {9, 8, 7, 7, 6, 5, 4, 3, 3, 2, 1, 1, 0},
        {9, 8, 7, 7, 6, 5, 4, 3, 3, 2, 1, 1, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> data = {9, 3, 7, 1, 8, 2, 6, 0, 5, 4, 3, 1, 7};
    // Must be set before sorting, since Snapshot dereferences it.
    g_watched = &data;
    g_states.clear();
    MathFeedBackProc = Snapshot;
    SortArray(std::span<int32_t>(data), c.ascending);
    EXPECT_EQ(g_states, c.states) << c.ascending;
    // The untyped form makes the same passes.
    data = {9, 3, 7, 1, 8, 2, 6, 0, 5, 4, 3, 1, 7};
    g_states.clear();
    // inum selects 32-bit integers, the same element type as the typed call.
    SortArray(data.data(), 13, inum, c.ascending);
    EXPECT_EQ(g_states, c.states) << c.ascending;
    MathFeedBackProc = nullptr;
  }
  // A hundred values in reverse order take fourteen passes.
  std::vector<double> reversed(100);
  // Values 100 down to 1.
  for (int i = 0; i < 100; ++i) reversed[static_cast<size_t>(i)] = 100 - i;
  ProcStat = 0;
  SortArray(std::span<double>(reversed), true);
  // The hook is nullptr here and ProcStat started at 0, so the count equals the number of passes.
  EXPECT_EQ(ProcStat, 14);
}

TEST(SortArray, NaNsStayAndTheRestIsSortedAroundThem) {
  // The NaN at index 2 is never exchanged, so only the values on each side of it are checked for
  // order.
  std::vector<double> data = {5, 3, NAN, 9, 1, 4};
  SortArray(std::span<double>(data), true);
  EXPECT_TRUE(std::isnan(data[2]));
  EXPECT_LE(data[0], data[1]);
  EXPECT_LE(data[3], data[4]);
  EXPECT_LE(data[4], data[5]);
}

TEST(SortIntoArray, TypedAndUntypedForms) {
  struct Case {
    std::vector<double> data;
    double value;
    bool ascending, allow_dup;
    int32_t position;
    std::vector<double> after;
  };
  // A value beyond the last element, a duplicate without AllowDup, and an empty array each give -1
  // with the array unchanged.
  const Case cases[] = {
      {{1, 3, 5}, 4, true, true, 2, {1, 3, 4}},
      {{1, 3, 5}, 6, true, true, -1, {1, 3, 5}},
      {{1, 3, 5}, 3, true, false, -1, {1, 3, 5}},
      {{1, 3, 5}, 3, true, true, 1, {1, 3, 3}},
      {{1, 3, 5}, 0, true, false, 0, {0, 1, 3}},
      {{9, 5, 1}, 6, false, false, 1, {9, 6, 5}},
      {{9, 5, 1}, 0, false, false, -1, {9, 5, 1}},
      {{}, 1, true, true, -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> typed = c.data;
    EXPECT_EQ(SortIntoArray(std::span<double>(typed), c.value, c.ascending, c.allow_dup), c.position);
    EXPECT_EQ(typed, c.after);
    std::vector<int32_t> ints(c.data.begin(), c.data.end());
    std::vector<int32_t> ints_after(c.after.begin(), c.after.end());
    int32_t v = static_cast<int32_t>(c.value);
    // The untyped form is 1-based, so each expected position shifts by one and -1 becomes 0.
    EXPECT_EQ(SortIntoArray(ints.data(), static_cast<int32_t>(ints.size()), inum, &v, c.ascending, c.allow_dup),
              c.position + 1);
    EXPECT_EQ(ints, ints_after);
  }
  std::vector<float> f = {1, 2, 4};
  // The first element >= 3 is 4 at index 2, so f becomes {1, 2, 3}.
  EXPECT_EQ(SortIntoArray(std::span<float>(f), 3.0f, true, false), 2);
  float fv = 0.5f;
  EXPECT_EQ(SortIntoArray(f.data(), 3, snum, &fv, true, false), 1);
  EXPECT_EQ(f, (std::vector<float>{0.5f, 1, 2}));
  // strg is not a handled kind, so nothing is inserted and 0 comes back.
  EXPECT_EQ(SortIntoArray(f.data(), 3, strg, &fv, true, false), 0);
}

TEST(InsertIntoArray, ShiftsUpAndDropsTheLast) {
  std::vector<int32_t> a = {1, 2, 3, 4};
  // Inserting at 1 moves 2 and 3 up one place and drops 4.
  InsertIntoArray(std::span<int32_t>(a), 9, 1);
  EXPECT_EQ(a, (std::vector<int32_t>{1, 9, 2, 3}));
  InsertIntoArray(std::span<int32_t>(a), 7, 3);
  EXPECT_EQ(a, (std::vector<int32_t>{1, 9, 2, 7}));
  // 4 is one past High and -1 is below 0; both leave a unchanged.
  for (int32_t outside : {4, -1}) InsertIntoArray(std::span<int32_t>(a), 0, outside);
  EXPECT_EQ(a, (std::vector<int32_t>{1, 9, 2, 7}));
  std::vector<double> d = {1, 2, 3};
  double v = 5;
  InsertIntoArray(d.data(), 3, rnum, &v, 1);
  EXPECT_EQ(d, (std::vector<double>{5, 1, 2}));
  // Positions 4 and 0 lie outside the untyped range 1..3.
  InsertIntoArray(d.data(), 3, rnum, &v, 4);
  InsertIntoArray(d.data(), 3, rnum, &v, 0);
  EXPECT_EQ(d, (std::vector<double>{5, 1, 2}));
  std::vector<float> f = {1, 2};
  float fv = 3;
  // With two elements, inserting at 1 just replaces the last one.
  InsertIntoArray(std::span<float>(f), fv, 1);
  EXPECT_EQ(f, (std::vector<float>{1, 3}));
}

}  // namespace
