/*
 * GoogleTest cases for TMat4D: checked element access, flat addressing, resizing, cutting, region
 * statistics, search, mirroring, fills, the checksum, exchange of layers with TMatrix, and the
 * binary file with its slot ranges, appending, header checks, progress reports and load errors.
 * Numbered builds arrays whose values encode each element's position, so a moved or lost value
 * shows where it came from. Bits compares arrays bit for bit, which also tells NaN, -0.0, infinity
 * and denormals apart. Many cases count OnChange calls to pin down which operations announce a
 * change and how often.
 */
#include <qel/math/matrix/mat4d.h>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/math/matrix/matrix.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/textfile/textfile_testing.h>
#include <qel/platform/streams/atomicfile_testing.h>

namespace QEL_matrix {
namespace {

namespace fs = std::filesystem;
using QEL_platform::TMemoryStream;

// A 4-D array whose element (c, r, l, t) holds a value telling its position.
std::unique_ptr<TMat4D> Numbered(int32_t nc, int32_t nr, int32_t nl, int32_t nt) {
  // (2, 3, 1, 2) holds 2 + 30 + 100 + 2000 = 2132; with extents below 10 every element gets its
  // own value.
  auto m = std::make_unique<TMat4D>();
  EXPECT_TRUE(m->Resize(nc, nr, nl, nt));
  for (int32_t t = 1; t <= nt; ++t)
    for (int32_t l = 1; l <= nl; ++l)
      for (int32_t r = 1; r <= nr; ++r)
        for (int32_t c = 1; c <= nc; ++c) m->Data()[m->Addr4D(c, r, l, t)] = c + 10 * r + 100 * l + 1000 * t;
  return m;
}

// == would call NaN unequal to itself and -0.0 equal to 0.0; bit patterns compare both exactly.
std::vector<uint64_t> Bits(const TMat4D& m) {
  std::vector<uint64_t> b(static_cast<size_t>(m.NrOfElem()));
  for (size_t i = 0; i < b.size(); ++i) b[i] = std::bit_cast<uint64_t>(m.Data()[i]);
  return b;
}

std::array<int32_t, 4> Dims(const TMat4D& m) {
  return {m.NrOfColumns(), m.NrOfRows(), m.NrOfLayers(), m.NrOfTimeSlots()};
}

class TempDir {
 public:
  // mkdtemp creates a fresh directory under TMPDIR (or /tmp when unset or empty); the destructor
  // removes it with everything in it.
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mat4d_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A default array is 1 x 1 x 1 x 1 with a 0. A SetVal outside the extents (column 2, slot 0) is
// ignored without a notification; the in-range one raises exactly one.
TEST(TMat4D, FreshArrayAndCheckedAccess) {
  TMat4D m;
  int changes = 0;
  m.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  EXPECT_EQ(Dims(m), (std::array<int32_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(m.GetVal(1, 1, 1, 1), 0.0);
  m.SetVal(2, 1, 1, 1, 5);
  m.SetVal(1, 1, 1, 0, 5);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(m.GetVal(2, 1, 1, 1), 0.0);
  m.SetVal(1, 1, 1, 1, 5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m.GetVal(1, 1, 1, 1), 5.0);
}

// Addr4D(2, 3, 1, 2) = 1 + 2 * ((3 - 1) + 3 * (0 + 1 * 1)) = 11, the last of 2 * 3 * 1 * 2 = 12
// elements; MemoryConsumed is their bytes in MiB.
TEST(TMat4D, FlatAddressRunsColumnsFastest) {
  TMat4D m;
  ASSERT_TRUE(m.Resize(2, 3, 1, 2));
  EXPECT_EQ(m.Addr4D(2, 3, 1, 2), 11);
  EXPECT_EQ(m.Addr4D(1, 1, 1, 1), 0);
  m.SetVal(2, 3, 1, 2, 7);
  EXPECT_EQ(m.Data()[11], 7.0);
  EXPECT_DOUBLE_EQ(m.MemoryConsumed(), 12 * 8 / 1048576.0);
}

// From 3 x 2 x 2 x 2 to 4 x 1 x 3 x 2 the common part is columns 1..3, row 1, layers 1..2; column
// 4 and layer 3 are new and must be 0. The resize raises one notification.
TEST(TMat4D, ResizeKeepsCommonPartAndZeroesNewCells) {
  auto m = Numbered(3, 2, 2, 2);
  int changes = 0;
  m->OnChange = [&](QEL_platform::TObject*) { ++changes; };
  ASSERT_TRUE(m->Resize(4, 1, 3, 2));
  EXPECT_EQ(changes, 1);
  for (int32_t t = 1; t <= 2; ++t)
    for (int32_t l = 1; l <= 3; ++l)
      for (int32_t c = 1; c <= 4; ++c) {
        double want = c <= 3 && l <= 2 ? c + 10 + 100 * l + 1000 * t : 0.0;
        EXPECT_EQ(m->GetVal(c, 1, l, t), want) << c << " " << l << " " << t;
      }
  // The same size again, or any extent below 1, changes nothing.
  EXPECT_TRUE(m->Resize(4, 1, 3, 2));
  // A repeated size returns true without a notification; an extent below 1 returns false.
  EXPECT_FALSE(m->Resize(4, 0, 3, 2));
  EXPECT_FALSE(m->Resize(4, 1, 3, -1));
  // INT32_MAX^3 * 2 lies past the 2^60 limit, so this resize is refused too.
  EXPECT_FALSE(m->Resize(INT32_MAX, INT32_MAX, INT32_MAX, 2));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Dims(*m), (std::array<int32_t, 4>{4, 1, 3, 2}));
  // Dropping to one slot keeps slot 1, as the value checked next shows.
  m->SetNTSlots(1);
  EXPECT_EQ(m->NrOfTimeSlots(), 1);
  EXPECT_EQ(m->GetVal(3, 1, 2, 1), 3 + 10 + 200 + 1000);
}

TEST(TMat4D, CutKeepsTheSubBlockInItsOwnOrder) {
  struct Case {
    std::array<int32_t, 8> bounds;  // ColLo, ColHi, RowLo, RowHi, LayLo, LayHi, TsLo, TsHi
    std::array<int32_t, 4> lo, dims;
  };
  // lo is the old position of the first kept element, dims the kept extents. In the third case
  // columns 3..2 are put in order, rows 9..2 become 3..2 after clamping, then 2..3, layers 0..0
  // mean all, giving 2 x 2 x 2 x 1 from (2, 2, 1, 3). In the last, column -5 is raised to 1.
  const Case cases[] = {
      {{2, 3, 1, 2, 2, 2, 1, 3}, {2, 1, 2, 1}, {2, 2, 1, 3}},
      {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1}, {4, 3, 2, 3}},    // everything
      {{3, 2, 9, 2, 0, 0, 3, 3}, {2, 2, 1, 3}, {2, 2, 2, 1}},    // reversed and clamped
      {{4, 4, 3, 3, 2, 2, 3, 3}, {4, 3, 2, 3}, {1, 1, 1, 1}},    // one element
      {{-5, 1, 1, 3, 1, 1, 2, 2}, {1, 1, 1, 2}, {1, 3, 1, 1}},
  };
  for (const Case& k : cases) {
    auto m = Numbered(4, 3, 2, 3);
    int changes = 0;
    m->OnChange = [&](QEL_platform::TObject*) { ++changes; };
    const auto& b = k.bounds;
    m->Cut(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    // Each Cut raises exactly one notification, whatever region it keeps.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(Dims(*m), k.dims);
    for (int32_t t = 1; t <= k.dims[3]; ++t)
      for (int32_t l = 1; l <= k.dims[2]; ++l)
        for (int32_t r = 1; r <= k.dims[1]; ++r)
          for (int32_t c = 1; c <= k.dims[0]; ++c)
            EXPECT_EQ(m->GetVal(c, r, l, t),
                      (c + k.lo[0] - 1) + 10 * (r + k.lo[1] - 1) + 100 * (l + k.lo[2] - 1) + 1000 * (t + k.lo[3] - 1));
  }
}

TEST(TMat4D, RegionStatistics) {
  auto m = Numbered(4, 3, 2, 3);
  // Region columns 2..3, rows 1..3, layer 2, slots 1..2: values
  // c + 10 r + 200 + 1000 t.
  std::vector<double> v;
  for (int32_t t = 1; t <= 2; ++t)
    for (int32_t r = 1; r <= 3; ++r)
      for (int32_t c = 2; c <= 3; ++c) v.push_back(c + 10 * r + 200 + 1000 * t);
  double sum = 0, sq = 0;
  for (double x : v) sum += x;
  const double mean = sum / v.size();
  for (double x : v) sq += (x - mean) * (x - mean);
  // 12 values, the sum comparable to the long double sum within rounding.
  EXPECT_DOUBLE_EQ(m->Sum(3, 2, 0, 0, 2, 2, 1, 2), sum);
  double mn, mx, mu, var;
  m->MinMax(3, 2, 0, 0, 2, 2, 1, 2, mn, mx);
  EXPECT_EQ(mn, 2 + 10 + 200 + 1000);
  EXPECT_EQ(mx, 3 + 30 + 200 + 2000);
  m->MeanVar(3, 2, 0, 0, 2, 2, 1, 2, mu, var);
  EXPECT_DOUBLE_EQ(mu, mean);
  // The array's variance uses the divisor n - 1, matching sq / 11 here.
  EXPECT_DOUBLE_EQ(var, sq / (v.size() - 1));
  // One value has no spread; constant data far from 0 have exactly none.
  m->MeanVar(2, 2, 2, 2, 2, 2, 2, 2, mu, var);
  EXPECT_EQ(mu, 2 + 20 + 200 + 2000);
  EXPECT_EQ(var, 0.0);
  // Every value is the same double, so the corrected deviations are exactly 0 and the mean returns
  // that double unchanged despite the large offset.
  m->Fill(1e15 + 0.1);
  m->MeanVar(0, 0, 0, 0, 0, 0, 0, 0, mu, var);
  EXPECT_EQ(mu, 1e15 + 0.1);
  EXPECT_EQ(var, 0.0);
}

TEST(TMat4D, ExtremesIgnoreNaNAndStartFromTheLimits) {
  TMat4D m;
  ASSERT_TRUE(m.Resize(3, 1, 1, 1));
  m.Data()[0] = std::nan("");
  m.Data()[1] = -4;
  m.Data()[2] = 2;
  double mn, mx;
  // Comparisons with NaN are false, so the NaN in the first element never becomes an extreme.
  m.MinMax(0, 0, 0, 0, 0, 0, 0, 0, mn, mx);
  EXPECT_EQ(mn, -4);
  EXPECT_EQ(mx, 2);
}

TEST(TMat4D, FindTakesTheClosestLowestColumnFirst) {
  TMat4D m;
  ASSERT_TRUE(m.Resize(3, 2, 2, 2));
  m.Fill(100);
  // Two equally close elements: (3, 1, 1, 1) is found later in memory order
  // than (2, 2, 2, 2) would be... but column 2 comes first.
  m.SetVal(3, 1, 1, 1, 5.5);
  m.SetVal(2, 2, 2, 2, 4.5);
  m.SetVal(2, 1, 2, 2, 9);
  int32_t c, r, l, t;
  // Both 5.5 at (3, 1, 1, 1) and 4.5 at (2, 2, 2, 2) lie 0.5 from 5; 9 lies 4 away and 100 far
  // more.
  m.Find(0, 0, 0, 0, 0, 0, 0, 0, 5, c, r, l, t);
  EXPECT_EQ((std::array<int32_t, 4>{c, r, l, t}), (std::array<int32_t, 4>{2, 2, 2, 2}));
  // Columns 3..3 leave only (3, 1, 1, 1) of the two closest.
  m.Find(3, 3, 0, 0, 0, 0, 0, 0, 5, c, r, l, t);
  EXPECT_EQ((std::array<int32_t, 4>{c, r, l, t}), (std::array<int32_t, 4>{3, 1, 1, 1}));
  // A NaN target gives NaN distances, none of which passes the comparison, so the position stays
  // all 0.
  m.Find(0, 0, 0, 0, 0, 0, 0, 0, std::nan(""), c, r, l, t);
  EXPECT_EQ((std::array<int32_t, 4>{c, r, l, t}), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST(TMat4D, MirrorsReverseOneDimension) {
  // One run per dimension d; element p must equal the reference at n[d] + 1 - p[d], which with the
  // odd extents 3 and 5 leaves the middle element in place.
  for (int d = 0; d < 4; ++d) {
    auto m = Numbered(3, 4, 2, 5);
    auto ref = Numbered(3, 4, 2, 5);
    int changes = 0;
    m->OnChange = [&](QEL_platform::TObject*) { ++changes; };
    switch (d) {
      case 0: m->MirrorColumns(); break;
      case 1: m->MirrorRows(); break;
      case 2: m->MirrorLayers(); break;
      default: m->MirrorTimeSlots(); break;
    }
    EXPECT_EQ(changes, 1);
    const auto n = Dims(*m);
    for (int32_t t = 1; t <= n[3]; ++t)
      for (int32_t l = 1; l <= n[2]; ++l)
        for (int32_t r = 1; r <= n[1]; ++r)
          for (int32_t c = 1; c <= n[0]; ++c) {
            std::array<int32_t, 4> p{c, r, l, t};
            p[d] = n[d] + 1 - p[d];
            ASSERT_EQ(m->GetVal(c, r, l, t), ref->GetVal(p[0], p[1], p[2], p[3])) << d;
          }
  }
}

// FillLayer(2, -1) sets layer 2 of both slots; layer 4 lies beyond 3 layers and leaves everything
// as is. Neither call raises a notification.
TEST(TMat4D, FillLayerTouchesOneLayerInEverySlot) {
  auto m = Numbered(2, 2, 3, 2);
  int changes = 0;
  m->OnChange = [&](QEL_platform::TObject*) { ++changes; };
  m->FillLayer(2, -1);
  m->FillLayer(4, -2);
  EXPECT_EQ(changes, 0);
  for (int32_t t = 1; t <= 2; ++t)
    for (int32_t l = 1; l <= 3; ++l)
      for (int32_t r = 1; r <= 2; ++r)
        for (int32_t c = 1; c <= 2; ++c)
          EXPECT_EQ(m->GetVal(c, r, l, t), l == 2 ? -1.0 : c + 10 * r + 100 * l + 1000 * t);
}

TEST(TMat4D, RandomFillsStayInTheirRange) {
  TMat4D m;
  // 2000 values, enough for a mean within 0.3 of 10 and a spread within 0.3 of 2.
  ASSERT_TRUE(m.Resize(10, 10, 10, 2));
  m.FillRandomUniform(-3, 5);
  double mn, mx, mu, var;
  m.MinMax(0, 0, 0, 0, 0, 0, 0, 0, mn, mx);
  EXPECT_GE(mn, -3);
  EXPECT_LT(mx, 5);
  m.FillRandomGauss(10, 2);
  m.MeanVar(0, 0, 0, 0, 0, 0, 0, 0, mu, var);
  EXPECT_NEAR(mu, 10, 0.3);
  EXPECT_NEAR(std::sqrt(var), 2, 0.3);
}

TEST(TMat4D, ChecksumFollowsTheBytesOfEveryValue) {
  TMat4D a, b;
  ASSERT_TRUE(a.Resize(5, 1, 1, 1));
  ASSERT_TRUE(b.Resize(5, 1, 1, 1));
  // The checksum text is 64 characters long and equal for equal data.
  EXPECT_EQ(a.CRCofData().size(), 64u);
  EXPECT_EQ(a.CRCofData(), b.CRCofData());
  // -0.0 == 0.0 holds, yet the sign bit differs, and the checksum follows bytes, not values.
  b.SetVal(5, 1, 1, 1, -0.0);  // differs in one bit only
  EXPECT_NE(a.CRCofData(), b.CRCofData());
}

TEST(TMat4D, LayersToAndFromMatrices) {
  auto m = Numbered(4, 3, 2, 2);
  TMatrix mat;
  int changes = 0;
  m->OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // Columns 3..2 are put in order; the copy takes layer 2 of slot 1, so matrix column c shows
  // array column c + 1.
  m->CopyLayerToMatrix(&mat, 3, 2, 0, 0, 2, 1);  // columns 2..3, all rows
  ASSERT_EQ(mat.NrOfColumns(), 2);
  ASSERT_EQ(mat.NrOfRows(), 3);
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 2; ++c) EXPECT_EQ(mat.GetVal(c, r), (c + 1) + 10 * r + 200 + 1000);

  // Matrix rows 2..3, column 1..2 to (3, 2): only column 3..4, rows 2..3 fit
  // ... and the second matrix column lands on column 4.
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 2; ++c) mat.SetVal(c, r, c == 2 && r == 3 ? -9 : -1);
  m->CopyMatrixToLayer(&mat, 0, 0, 2, 3, 1, 2, 3, 2);
  m->CopyMatrixToLayer(&mat, 0, 0, 0, 0, 1, 2, -1, 3);  // only (2, 3) -> (0, 5): outside
  // Neither copy into the array raises a notification.
  EXPECT_EQ(changes, 0);
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 4; ++c) {
      double want = c + 10 * r + 100 + 2000;
      if (c >= 3 && r >= 2) want = c == 4 && r == 3 ? -9 : -1;
      EXPECT_EQ(m->GetVal(c, r, 1, 2), want) << c << " " << r;
    }

  struct Bad {
    int32_t layer, slot;
    const char* message;
  };
  // Both directions must throw for layer 0, layer 3 of 2, and slot 3 of 2; the message carries the
  // "Component \"TMat4D\": " prefix.
  for (const Bad& b : {Bad{0, 1, "specified layer beyond data range"}, Bad{3, 1, "specified layer beyond data range"},
                       Bad{1, 3, "specified time slot beyond data range"}}) {
    try {
      m->CopyLayerToMatrix(&mat, 0, 0, 0, 0, b.layer, b.slot);
      FAIL();
    } catch (const EQELMatrixError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Component \"TMat4D\": ") + b.message);
    }
    EXPECT_THROW(m->CopyMatrixToLayer(&mat, 0, 0, 0, 0, b.layer, b.slot, 1, 1), EQELMatrixError);
  }
}

TEST(TMat4D, MeanAndStdDevOverLayersAndSlots) {
  auto m = Numbered(3, 2, 3, 2);
  TMatrix mean, sd;
  // Columns 2..3, rows 1..2, layers 1..3, slots 1..2: values
  // c + 10 r + 100 l + 1000 t, so every cell has the same spread.
  QEL_qelbase::ProcStat = 0;
  // Over the six layer-slot pairs 100 l + 1000 t averages 200 + 1500 = 1700, so each cell's mean
  // is its column and row part plus 1700.
  m->MeanOfLayersToMatrix(&mean, 2, 3, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(QEL_qelbase::ProcStat, 4);  // 4 cells, every one reported
  m->StdDevOfLayersToMatrix(&sd, 2, 3, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(mean.NrOfColumns(), 2);
  ASSERT_EQ(mean.NrOfRows(), 2);
  ASSERT_EQ(sd.NrOfColumns(), 2);
  double spread = 0;
  for (int l = 1; l <= 3; ++l)
    for (int t = 1; t <= 2; ++t) spread += std::pow(100 * l + 1000 * t - 1700.0, 2);
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 2; ++c) {
      EXPECT_DOUBLE_EQ(mean.GetVal(c, r), (c + 1) + 10 * r + 1700);
      // The standard deviation divides by the 6 pairs, not 5.
      EXPECT_DOUBLE_EQ(sd.GetVal(c, r), std::sqrt(spread / 6));
    }
  // Constant data: exactly 0, never NaN from a rounding below zero.
  m->Fill(0.1);
  m->StdDevOfLayersToMatrix(&sd, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(sd.GetVal(c, r), 0.0);
  m->Fill(1e300);
  m->StdDevOfLayersToMatrix(&sd, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(sd.GetVal(1, 1), 0.0);
}

// --- binary file -------------------------------------------------------------

TEST(TMat4DBinary, AFailedSaveLosesNothing) {
  auto m = Numbered(4, 3, 2, 2);
  // The save by file name is handed to the shared helper for failed writes.
  QEL_platform::testing::ExpectFailedWritesLoseNothing(
      [&](const std::string& name) { return m->SaveBinary(name, 0, 0); });
}

TEST(TMat4DBinary, BlocksHeaderAndExactRoundTrip) {
  TempDir dir;
  const std::string file = dir.File("a.bin");
  auto m = Numbered(10, 10, 10, 3);
  m->Data()[5] = std::nan("");
  // NaN, -0.0, infinity and the smallest denormal must all come back bit for bit, since values are
  // stored as raw bytes.
  m->Data()[6] = -0.0;
  m->Data()[7] = std::numeric_limits<double>::infinity();
  m->Data()[8] = std::numeric_limits<double>::denorm_min();
  m->DataID = "temperature";
  ASSERT_TRUE(m->SaveBinary(file, 0, 0));
  // 10 * 10 * 10 * 3 = 3000 values of 8 bytes is 24000 bytes, 6 blocks of 4096 after the header
  // block.
  EXPECT_EQ(fs::file_size(file), 4096u * (1 + 6));  // ceil(3000 / 512) data blocks
  int32_t nc, nr, nl, nt;
  std::string id;
  ASSERT_TRUE(TMat4D::ReadBinaryHeader(file, nc, nr, nl, nt, id));
  EXPECT_EQ((std::array<int32_t, 4>{nc, nr, nl, nt}), (std::array<int32_t, 4>{10, 10, 10, 3}));
  EXPECT_EQ(id, "temperature");

  TMat4D back;
  int changes = 0;
  back.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  ASSERT_TRUE(back.LoadBinary(file, 0, 0));
  // A load raises exactly one notification.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Dims(back), Dims(*m));
  EXPECT_EQ(back.DataID, "temperature");
  EXPECT_EQ(Bits(back), Bits(*m));
  EXPECT_EQ(back.CRCofData(), m->CRCofData());

  // One slot from the middle.
  ASSERT_TRUE(back.LoadBinary(file, 2, 2));
  EXPECT_EQ(Dims(back), (std::array<int32_t, 4>{10, 10, 10, 1}));
  auto slot2 = Numbered(10, 10, 10, 3);
  // Cut to slot 2 gives the expected contents of a one-slot load of slot 2.
  slot2->Cut(0, 0, 0, 0, 0, 0, 2, 2);
  EXPECT_EQ(Bits(back), Bits(*slot2));
  // An array of as many values in another shape takes the file's shape.
  TMat4D same;
  // 1000 elements equal the 10 x 10 x 10 x 1 of one slot, so the load reads into the block in
  // place and takes the file's shape and identifier.
  ASSERT_TRUE(same.Resize(1000, 1, 1, 1));
  same.DataID = "old";
  ASSERT_TRUE(same.LoadBinary(file, 3, 3));
  EXPECT_EQ(Dims(same), (std::array<int32_t, 4>{10, 10, 10, 1}));
  EXPECT_EQ(same.DataID, "temperature");
  EXPECT_EQ(same.GetVal(10, 10, 10, 1), 10 + 100 + 1000 + 3000);
  // LastSlot is lowered to the slots stored.
  ASSERT_TRUE(back.LoadBinary(file, 2, 99));
  EXPECT_EQ(back.NrOfTimeSlots(), 2);
}

TEST(TMat4DBinary, SavedSlotRangesAndTheirFaults) {
  TempDir dir;
  auto m = Numbered(3, 2, 2, 4);
  const std::string file = dir.File("b.bin");
  // 3..9 becomes 3..4 of the 4 slots.
  ASSERT_TRUE(m->SaveBinary(file, 3, 9));  // slots 3..4
  TMat4D back;
  ASSERT_TRUE(back.LoadBinary(file, 0, 0));
  auto want = Numbered(3, 2, 2, 4);
  want->Cut(0, 0, 0, 0, 0, 0, 3, 4);
  EXPECT_EQ(Bits(back), Bits(*want));

  // First after last: nothing written, not even an empty file.
  const std::string none = dir.File("none.bin");
  // First after last returns false before any stream is created, so no file appears.
  EXPECT_FALSE(m->SaveBinary(none, 3, 2));
  EXPECT_FALSE(fs::exists(none));
  // An empty range on load returns false and leaves the array loaded before untouched.
  EXPECT_FALSE(back.LoadBinary(file, 2, 1));
  EXPECT_EQ(Bits(back), Bits(*want));
  try {
    (void)m->SaveBinary(none, 5, 5);
    FAIL();
  } catch (const EQELMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"TMat4D\": specified time slot beyond data range");
  }
  // The file holds 2 slots, so slot 3 throws.
  EXPECT_THROW((void)back.LoadBinary(file, 3, 3), EQELMatrixError);
  // Opening a nonexistent file raises the stream's own error, not EQELMatrixError.
  EXPECT_THROW((void)back.LoadBinary(dir.File("missing.bin"), 0, 0), QEL_platform::EFOpenError);
}

TEST(TMat4DBinary, AppendContinuesInsideThePartlyFilledBlock) {
  TempDir dir;
  const std::string file = dir.File("c.bin");
  // 3 x 7 x 5 = 105 values per slot: every slot ends inside a block.
  auto m = Numbered(3, 7, 5, 6);
  m->DataID = "series";
  ASSERT_TRUE(m->SaveBinary(file, 1, 1));
  // Each append starts at value 105 * slots-so-far, inside the padded last block, and pads again
  // afterwards.
  ASSERT_TRUE(m->AppendToBinaryFile(file, 2, 4));
  ASSERT_TRUE(m->AppendToBinaryFile(file, 5, 0));  // a bound <= 0: all slots
  ASSERT_TRUE(m->AppendToBinaryFile(file, 6, 6));
  EXPECT_EQ(fs::file_size(file) % 4096, 0u);
  TMat4D back;
  ASSERT_TRUE(back.LoadBinary(file, 0, 0));
  // 1 + 3 (slots 2..4) + 6 (5..0 means all) + 1 = 11 slots.
  ASSERT_EQ(back.NrOfTimeSlots(), 1 + 3 + 6 + 1);
  EXPECT_EQ(back.DataID, "series");
  std::vector<uint64_t> want, all = Bits(*m);
  const size_t plane = 105;
  auto slots = [&](int first, int last) {
    want.insert(want.end(), all.begin() + (first - 1) * plane, all.begin() + last * plane);
  };
  // The expected bits: slot 1, slots 2..4, all six slots, slot 6, in file order.
  slots(1, 1), slots(2, 4), slots(1, 6), slots(6, 6);
  EXPECT_EQ(Bits(back), want);

  TMat4D other;
  // 3 x 7 x 4 differs from the file's 3 x 7 x 5 in the layer count, which throws.
  ASSERT_TRUE(other.Resize(3, 7, 4, 1));
  try {
    (void)other.AppendToBinaryFile(file, 0, 0);
    FAIL();
  } catch (const EQELMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"TMat4D\": X,Y,Z of matrices do not match");
  }
  // An empty range returns false and leaves the slot count at 11.
  EXPECT_FALSE(m->AppendToBinaryFile(file, 4, 3));
  int32_t nc, nr, nl, nt;
  std::string id;
  ASSERT_TRUE(TMat4D::ReadBinaryHeader(file, nc, nr, nl, nt, id));
  EXPECT_EQ(nt, 11);
}

TEST(TMat4DBinary, DataIDIsCutTo255Bytes) {
  TMemoryStream s;
  TMat4D m, back;
  m.DataID = std::string(300, 'x');
  ASSERT_TRUE(m.SaveBinary(s, 0, 0));
  // A default array has one value: the header block plus one padded data block.
  EXPECT_EQ(s.Size(), 2 * 4096);
  ASSERT_TRUE(back.LoadBinary(s, 0, 0));
  EXPECT_EQ(back.DataID, std::string(255, 'x'));
}

// A saved 2 x 3 x 4 x 5 array with one field of the image changed.
std::unique_ptr<TMemoryStream> Image(const std::function<void(std::vector<uint8_t>&)>& change) {
  TMemoryStream s;
  EXPECT_TRUE(Numbered(2, 3, 4, 5)->SaveBinary(s, 0, 0));
  std::vector<uint8_t> b(s.Memory(), s.Memory() + s.Size());
  change(b);
  auto out = std::make_unique<TMemoryStream>();
  out->Write(b.data(), static_cast<int64_t>(b.size()));
  return out;
}

// Little-endian, as the file stores its counts.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(TMat4DBinary, InvalidHeadersAreRejectedAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
  };
  // 4096 + 120 * 8 = 5056 bytes: the header block and exactly the values, without padding.
  const size_t data_end = 4096 + 120 * 8;
  // "header block only" and "last value missing" fail the size test; "one slot too many" announces
  // 6 * 24 = 144 values for 120 present. 0xFFFFFFFF reads as -1 and 0x80000000 as INT32_MIN. 2^30
  // * 2^30 reaches 2^60 and the layer factor 4 passes it. Four counts of 2^16 multiply to 2^64,
  // which would wrap to 0; the check stops at the fourth factor, when 2^48 exceeds 2^60 / 2^16.
  const Case cases[] = {
      {"empty file", [](auto& b) { b.clear(); }},
      {"header cut short", [](auto& b) { b.resize(100); }},
      {"header block only", [](auto& b) { b.resize(4096); }},
      {"last value missing", [&](auto& b) { b.resize(data_end - 1); }},
      {"zero columns", [](auto& b) { Put32(b, 0, 0); }},
      {"negative rows", [](auto& b) { Put32(b, 4, 0xFFFFFFFFu); }},
      {"zero layers", [](auto& b) { Put32(b, 8, 0); }},
      {"negative slot count", [](auto& b) { Put32(b, 12, 0x80000000u); }},
      {"one slot too many", [&](auto& b) { b.resize(data_end), Put32(b, 12, 6); }},
      {"huge counts", [](auto& b) { for (int i = 0; i < 4; ++i) Put32(b, 4 * i, 0x7FFFFFFFu); }},
      {"product past 2^60", [](auto& b) { Put32(b, 0, 0x40000000u), Put32(b, 4, 0x40000000u); }},
      {"counts wrapping to a small product", [](auto& b) { Put32(b, 0, 0x10000), Put32(b, 4, 0x10000), Put32(b, 8, 0x10000), Put32(b, 12, 0x10000); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto image = Image(k.change);
    TMemoryStream& s = *image;
    auto m = Numbered(3, 1, 1, 2);
    m->DataID = "kept";
    const auto before = Bits(*m);
    int changes = 0;
    m->OnChange = [&](QEL_platform::TObject*) { ++changes; };
    // A refused load must leave shape, values, identifier and notification count as they were.
    EXPECT_FALSE(m->LoadBinary(s, 0, 0));
    EXPECT_EQ(Dims(*m), (std::array<int32_t, 4>{3, 1, 1, 2}));
    EXPECT_EQ(Bits(*m), before);
    EXPECT_EQ(m->DataID, "kept");
    EXPECT_EQ(changes, 0);
    int32_t nc = -7, nr = -7, nl = -7, nt = -7;
    std::string id = "x";
    // The header outputs keep their sentinel values when the header is refused.
    EXPECT_FALSE(TMat4D::ReadBinaryHeader(s, nc, nr, nl, nt, id));
    EXPECT_EQ(nc, -7);
    EXPECT_EQ(id, "x");
    TMat4D same;
    ASSERT_TRUE(same.Resize(2, 3, 4, 1));
    const int64_t size = s.Size();
    // Appending to a refused image returns false and must not grow the stream.
    EXPECT_FALSE(same.AppendToBinaryFile(s, 0, 0));
    EXPECT_EQ(s.Size(), size);
  }
  // The untouched image loads; without its padding too.
  auto good = Image([&](auto& b) { b.resize(data_end); });
  TMat4D m;
  // Only the values have to be present; the padding of the last block may be absent.
  EXPECT_TRUE(m.LoadBinary(*good, 0, 0));
  EXPECT_EQ(Bits(m), Bits(*Numbered(2, 3, 4, 5)));
}

TEST(TMat4DBinary, ProgressFollowsEveryHundredthOfTheValues) {
  // 250 values: a report after every 2nd, the last one at 100 %.
  TMat4D m;
  // 5 * 5 * 5 * 2 = 250 values, so the step is 250 / 100 = 2.
  ASSERT_TRUE(m.Resize(5, 5, 5, 2));
  std::vector<int32_t> seen;
  m.OnPercentDone = [&](QEL_platform::TObject* sender, int32_t p) {
    EXPECT_EQ(sender, &m);
    seen.push_back(p);
  };
  TMemoryStream s;
  ASSERT_TRUE(m.SaveBinary(s, 0, 0));
  ASSERT_EQ(seen.size(), 125u);
  EXPECT_EQ(seen.front(), 1);  // round(0.8)
  EXPECT_EQ(seen[1], 2);       // round(1.6)
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  seen.clear();
  // 125 values give a step of max(1, 125 / 100) = 1 and one report per value.
  ASSERT_TRUE(m.LoadBinary(s, 2, 2));  // 125 values: one report per value
  EXPECT_EQ(seen.size(), 125u);
  EXPECT_EQ(seen.back(), 100);
  seen.clear();
  // Appending every slot moves 250 values again, step 2, 125 reports.
  ASSERT_TRUE(m.AppendToBinaryFile(s, 0, 0));
  EXPECT_EQ(seen.size(), 125u);
}

// A refused file says at which byte and why; the throwing form raises
// EQELMatrixError with "FILE:@OFFSET: reason".
TEST(Mat4DFile, LoadErrorNamesOffsetAndCause) {
  // A 2 x 2 x 1 x 2 array gives 8 values, so the full image is 4096 + 64 bytes before padding.
  TMat4D m;
  ASSERT_TRUE(m.Resize(2, 2, 1, 2));
  TMemoryStream good;
  ASSERT_TRUE(m.SaveBinary(good, 0, 0));
  const std::string image(reinterpret_cast<const char*>(good.Memory()), static_cast<size_t>(good.Size()));
  std::string bad_counts = image;
  bad_counts[0] = '\0';  // no columns
  struct Case {
    std::string bytes;
    int32_t first, last;
    int64_t offset;
    const char* reason;
  } cases[] = {{"", 0, 0, 0, "ends within the header"},
               {image.substr(0, 100), 0, 0, 100, "ends within the header"},
               {bad_counts, 0, 0, 0, "four positive counts"},
               {image.substr(0, 4096 + 8 * 7), 0, 0, 4096 + 8 * 7, "ends before value 8 of 8"},
               {image, 2, 1, 12, "no time slot"}};
  for (const Case& k : cases) {
    QEL_platform::test::TempFile file(k.bytes);
    TMat4D back;
    const int64_t before = back.NrOfElem();
    QEL_qelbase::TLoadError error;
    EXPECT_FALSE(back.LoadBinary(file.Name(), k.first, k.last, &error)) << k.reason;
    // A failed load keeps the element count it had.
    EXPECT_EQ(back.NrOfElem(), before);
    EXPECT_EQ(error.FileName, file.Name());
    EXPECT_EQ(error.Line, -1);
    EXPECT_EQ(error.Offset, k.offset) << k.reason;
    EXPECT_NE(error.Reason.find(k.reason), std::string::npos) << error.Reason;
    try {
      back.LoadBinaryOrThrow(file.Name(), k.first, k.last);
      ADD_FAILURE() << k.reason;
    } catch (const EQELMatrixError& e) {
      // The throwing form's message is "FILE:@OFFSET: reason", built from the same record.
      EXPECT_EQ(e.Message(), file.Name() + ":@" + std::to_string(k.offset) + ": " + error.Reason);
    }
  }
  QEL_platform::test::TempFile file(image);
  TMat4D back;
  QEL_qelbase::TLoadError error;
  // A successful load with a record leaves it in the cleared, not failed, state.
  EXPECT_TRUE(back.LoadBinary(file.Name(), 0, 0, &error));
  EXPECT_FALSE(error.Failed());
}

}  // namespace
}  // namespace QEL_matrix
