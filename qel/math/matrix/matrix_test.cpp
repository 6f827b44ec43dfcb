/*
 * Unit tests of TMatrix covering storage and change events, what happens to out-of-range indices,
 * copying from matrices, integer matrices and vectors, rearranging and sorting, and arithmetic and
 * products checked against Eigen. Matrices are built and read back with Mat and Rows. Element (c,
 * r) is addressed column first and from 1. TChangeCounter replaces a matrix's OnChange handler so
 * a test can count events. Random matrices come from a seeded mt19937, so every run sees the same
 * values; the Gemm tests call the kernel directly for each processor path the machine offers.
 */
#include <qel/math/matrix/matrix.h>

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cstring>
#include <random>

#include <qel/base/dstruct/checksums.h>
#include <qel/math/math1/math1_format.h>
#include <qel/math/matrix/intmatrix.h>
#include <qel/math/matrix/matrix_kernels_internal.h>
#include <qel/math/matrix/matrix_testing.h>
#include <qel/math/vector/vector.h>
#include <qel/platform/system/system.h>

namespace QEL_matrix {
namespace {

using test::Mat;
using test::Rows;
using test::TChangeCounter;
using test::TRows;
using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Copies into a row-major Eigen matrix: GetVal takes the column first and counts from 1, so
// element (c, r) goes to e(r - 1, c - 1).
RowMajor ToEigen(const TMatrix& m) {
  RowMajor e(m.NrOfRows(), m.NrOfColumns());
  for (int32_t r = 1; r <= m.NrOfRows(); ++r)
    for (int32_t c = 1; c <= m.NrOfColumns(); ++c) e(r - 1, c - 1) = m.GetVal(c, r);
  return e;
}

// The arguments come in the order of Resize, columns before rows; values are uniform in [-1, 1),
// and the generator's state makes the contents depend on the order of calls.
std::unique_ptr<TMatrix> Random(int32_t cols, int32_t rows, std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1, 1);
  auto m = std::make_unique<TMatrix>();
  m->Resize(cols, rows);
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= cols; ++c) m->SetVal(c, r, u(gen));
  return m;
}

// ---------------------------------------------------------------------------
// Storage and events

TEST(MatrixStorage, FreshMatrixAndRangeRules) {
  TMatrix m;
  TChangeCounter events;
  events.Attach(m);
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetVal(1, 1), 0.0);
  // The pairs cover a zero index, each dimension one past its end, and negatives; each write is
  // dropped and reads back 0.
  for (auto [c, r] : {std::pair{0, 1}, {1, 0}, {2, 1}, {1, 2}, {-1, -1}}) {
    m.SetVal(c, r, 5);
    EXPECT_EQ(m.GetVal(c, r), 0.0);
  }
  EXPECT_EQ(events.count, 0);  // ignored writes do not notify
  m.SetVal(1, 1, 2.5);
  EXPECT_EQ(events.count, 1);
  EXPECT_EQ(m.GetVal(1, 1), 2.5);
}

// Resize keeps the top-left overlap and zero-fills new elements; each of the three calls below is
// counted, even the one that does not change the size.
TEST(MatrixStorage, ResizeKeepsCommonPartAndAlwaysNotifies) {
  auto m = Mat({{1, 2, 3}, {4, 5, 6}});
  TChangeCounter events;
  events.Attach(*m);
  EXPECT_TRUE(m->Resize(4, 3));
  EXPECT_EQ(Rows(*m), (TRows{{1, 2, 3, 0}, {4, 5, 6, 0}, {0, 0, 0, 0}}));
  m->Resize(2, 1);
  EXPECT_EQ(Rows(*m), (TRows{{1, 2}}));
  m->Resize(2, 1);  // same size still notifies
  EXPECT_EQ(events.count, 3);
  // Negative sizes end up as 0 by 0.
  m->Resize(-4, -1);
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->NrOfRows(), 0);
}

TEST(MatrixStorage, ZeroDimensionKeepsOneStoredColumn) {
  auto m = Mat({{1, 2}, {3, 4}});
  // With zero columns, column 1 stays stored: SetVal and SMult leave it alone, so growing back to
  // 2 by 2 shows 1 and 3 again, with a zeroed column 2.
  m->Resize(0, 2);
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->NrOfRows(), 2);
  EXPECT_EQ(m->GetVal(1, 1), 0.0);
  m->SetVal(1, 1, 9);  // ignored
  m->SMult(5);
  m->Resize(2, 2);
  EXPECT_EQ(Rows(*m), (TRows{{1, 0}, {3, 0}}));
}

TEST(MatrixStorage, ContiguousRowMajorLayout) {
  auto m = Mat({{1, 2, 3}, {4, 5, 6}});
  // Row-major with the stride equal to the column count here, so the six values run row after row.
  ASSERT_EQ(m->Stride(), 3);
  const double* d = m->Data();
  EXPECT_EQ(std::vector<double>(d, d + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// Expected value: the elements are visited column by column and byte j of each double goes to lane
// j; each lane's CRC32 is written as 8 hex digits and the eight are joined. Transposing changes
// the visiting order and hence the result.
TEST(MatrixStorage, ChecksumIsEightByteLaneCRCsInColumnMajorOrder) {
  auto m = Mat({{1.5, -2}, {1e300, 0}, {3, 7}});
  std::vector<uint8_t> lanes[8];
  for (int32_t c = 1; c <= 2; ++c)
    for (int32_t r = 1; r <= 3; ++r) {
      double v = m->GetVal(c, r);
      uint8_t b[8];
      std::memcpy(b, &v, 8);
      for (int j = 0; j < 8; ++j) lanes[j].push_back(b[j]);
    }
  std::string expected;
  for (auto& lane : lanes)
    expected += QEL_math1::Hex(static_cast<int32_t>(QEL_dstruct::CRC32ofBuffer(lane.data(), lane.size())), 8);
  EXPECT_EQ(m->CRCofData(), expected);
  EXPECT_TRUE(m->Transpose());
  EXPECT_NE(m->CRCofData(), expected);
}

// Precision 1 defaults to 15 and is capped at 25; precision 2 defaults to -1, and negatives become
// -1.
TEST(MatrixStorage, FormattingPrecisions) {
  TMatrix m;
  EXPECT_EQ(m.GetFPrecis(1), 15);
  EXPECT_EQ(m.GetFPrecis(2), -1);
  m.SetFPrecis(1, 40);
  m.SetFPrecis(2, -9);
  EXPECT_EQ(m.GetFPrecis(1), 25);
  EXPECT_EQ(m.GetFPrecis(2), -1);
  m.SetFPrecis(3, 7);  // any index above 1 is the second precision
  EXPECT_EQ(m.GetFPrecis(2), 7);
}

// ---------------------------------------------------------------------------
// Filling and copying

TEST(MatrixCopy, CloneFiresOncePerElementAndOnceMore) {
  auto src = Mat({{1, 2, 3}, {4, 5, 6}});
  TMatrix dst;
  TChangeCounter events;
  events.Attach(dst);
  dst.Clone(src.get());
  EXPECT_EQ(Rows(dst), Rows(*src));
  // 8 events for a 3 by 2 source; Clone(nullptr) adds none, and a matrix without a handler still
  // copies.
  EXPECT_EQ(events.count, 1 + 6 + 1);  // Resize, SetVal each, the end
  dst.Clone(nullptr);
  EXPECT_EQ(events.count, 8);
  TMatrix quiet;
  quiet.Clone(src.get());
  EXPECT_EQ(Rows(quiet), Rows(*src));
}

TEST(MatrixCopy, RegionCopyClampsDropsAndHandlesOverlap) {
  auto src = Mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  auto dst = Mat({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  // Reversed and out-of-range bounds are clamped and ordered; targets past
  // the edge are dropped.
  dst->CopyFrom(src.get(), 3, 2, 2, 9, 2, 2);
  EXPECT_EQ(Rows(*dst), (TRows{{0, 0, 0}, {0, 5, 6}, {0, 8, 9}}));
  // Within one matrix, overlapping: as if copied out first.
  src->CopyFrom(src.get(), 1, 1, 2, 2, 2, 2);
  EXPECT_EQ(Rows(*src), (TRows{{1, 2, 3}, {4, 1, 2}, {7, 4, 5}}));
  // Negative destinations keep the part that lands inside.
  auto d2 = Mat({{0, 0}, {0, 0}});
  // Source (1, 1) lands at (0, 0) and is dropped; (2, 2) lands at (1, 1).
  d2->CopyFrom(Mat({{1, 2}, {3, 4}}).get(), 1, 1, 2, 2, 0, 0);
  EXPECT_EQ(Rows(*d2), (TRows{{4, 0}, {0, 0}}));
}

TEST(MatrixCopy, FromIntegerMatricesDenseAndSparse) {
  TIntMatrix dense;
  dense.Resize(2, 2);
  dense.SetVal(1, 1, -3);
  dense.SetVal(2, 2, 2147483647);
  auto m = Mat({{0, 0, 0}, {0, 0, 0}});
  m->CopyFrom(&dense, 1, 1, 2, 2, 2, 1);
  // 2147483647, the largest int32, converts to a double exactly.
  EXPECT_EQ(Rows(*m), (TRows{{0, -3, 0}, {0, 0, 2147483647.0}}));
  // A sparse source of a billion by a billion: only the part that lands
  // inside the destination is read.
  TIntMatrix sparse(nullptr, 4);
  sparse.SetVal(1000000000, 1000000000, 7);
  sparse.SetVal(999999999, 1000000000, 5);
  auto d = Mat({{9, 9}, {9, 9}});
  // The lower bounds 0 clamp to 1, which lands at 3 - 1000000000, so source column 1000000000
  // lands at column 3 - 1000000000 + 1000000000 - 1 = 2. The untouched 9s become 0 because unset
  // sparse elements read 0.
  d->CopyFrom(&sparse, 0, 0, 1000000000, 1000000000, 3 - 1000000000, 3 - 1000000000);
  EXPECT_EQ(Rows(*d), (TRows{{0, 0}, {5, 7}}));
  // A null source leaves the destination unchanged.
  d->CopyFrom(static_cast<const TIntMatrix*>(nullptr), 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(d->GetVal(2, 2), 7);
}

TEST(MatrixCopy, VectorTransfers) {
  QEL_vector::TVector v;
  EXPECT_TRUE(v.Resize(4));
  for (int i = 1; i <= 4; ++i) v.SetVal(i, 10 * i);
  auto m = Mat({{0, 0}, {0, 0}, {0, 0}});
  // The pair 9, 2 is ordered and clamped to elements 2..4; element 4 would land on row 4, past the
  // 3 rows, and is dropped.
  m->CopyFromVec(&v, 9, 2, 2, 2);  // elements 2..4 down column 2 from row 2
  EXPECT_EQ(Rows(*m), (TRows{{0, 0}, {0, 20}, {0, 30}}));

  auto a = Mat({{1, 2, 3}, {4, 5, 6}});
  QEL_vector::TVector row;
  EXPECT_TRUE(row.Resize(2));
  // The result vector takes the range's length, shorter or longer than it was.
  a->CopyRowToVec(&row, 7, 0, 0);  // row 7 -> 2; columns 1..3
  EXPECT_EQ((std::vector<double>(row.Data(), row.Data() + row.NrOfElem())), (std::vector<double>{4, 5, 6}));
  a->CopyRowToVec(&row, 1, 3, 2);  // the pair put in order
  EXPECT_EQ((std::vector<double>(row.Data(), row.Data() + row.NrOfElem())), (std::vector<double>{2, 3}));
  QEL_vector::TVector col;
  EXPECT_TRUE(col.Resize(4));
  col.Fill(9);
  // The column vector shrinks from 4 elements to the 2 rows.
  a->CopyColToVec(&col, 3, 0, 0);
  EXPECT_EQ((std::vector<double>(col.Data(), col.Data() + col.NrOfElem())), (std::vector<double>{3, 6}));
  // A handler on the vector sees the new values.
  int changes = 0;
  col.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  a->CopyColToVec(&col, 1, 1, 1);
  EXPECT_EQ(col.NrOfElem(), 1);
  EXPECT_EQ(col.GetVal(1), 1);
  EXPECT_GT(changes, 0);
}

TEST(MatrixFill, RandomFillsStayInRange) {
  TMatrix m;
  m.Resize(50, 40);
  // A fixed seed keeps the fills repeatable.
  QEL_platform::RandSeed = 7;
  m.FillRandomUniform(2, 3);
  double lo, hi;
  // An all-zero region means the whole matrix: Sum below gives -1 times 50 * 40 = -2000.
  m.MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_GE(lo, 2);
  EXPECT_LT(hi, 3);
  // Standard deviation 2 gives variance 4; 2000 samples keep the estimates within the tolerances.
  m.FillRandomGauss(10, 2);
  double mean, var;
  m.MeanVar(0, 0, 0, 0, mean, var);
  EXPECT_NEAR(mean, 10, 0.2);
  EXPECT_NEAR(var, 4, 0.4);
  m.Fill(-1);
  EXPECT_EQ(m.Sum(0, 0, 0, 0), -2000);
}

// ---------------------------------------------------------------------------
// Rearranging

TEST(MatrixRearrange, TransposeAndMirrors) {
  auto m = Mat({{1, 2, 3}, {4, 5, 6}});
  EXPECT_TRUE(m->Transpose());
  EXPECT_EQ(Rows(*m), (TRows{{1, 4}, {2, 5}, {3, 6}}));
  m->MirrorColumns();
  EXPECT_EQ(Rows(*m), (TRows{{4, 1}, {5, 2}, {6, 3}}));
  m->MirrorRows();
  EXPECT_EQ(Rows(*m), (TRows{{6, 3}, {5, 2}, {4, 1}}));
  std::mt19937 gen(3);
  // A non-square 70 by 45 matrix checked against Eigen's transpose.
  auto big = Random(70, 45, gen);
  RowMajor e = ToEigen(*big);
  EXPECT_TRUE(big->Transpose());
  EXPECT_EQ(ToEigen(*big), RowMajor(e.transpose()));
}

TEST(MatrixRearrange, ExchangesIgnoreBadIndices) {
  auto m = Mat({{1, 2}, {3, 4}});
  TChangeCounter events;
  events.Attach(*m);
  // The pairs include zero, past-the-end, negative and very large indices; each such call changes
  // nothing and fires no event.
  for (auto [i, j] : {std::pair{0, 1}, {1, 3}, {-5, 2}, {2, 1000000}}) {
    m->ExchangeColumns(i, j);
    m->ExchangeRows(i, j);
  }
  EXPECT_EQ(Rows(*m), (TRows{{1, 2}, {3, 4}}));
  EXPECT_EQ(events.count, 0);
  m->ExchangeColumns(1, 2);
  m->ExchangeRows(2, 1);
  EXPECT_EQ(Rows(*m), (TRows{{4, 3}, {2, 1}}));
  // One event per valid exchange.
  EXPECT_EQ(events.count, 2);
}

TEST(MatrixRearrange, SortRowsWithinColumnRangeAndKeyOutside) {
  auto m = Mat({{3, 30, 300}, {1, 10, 100}, {2, 20, 200}, {0, 0, 0}});
  std::vector<std::array<int32_t, 5>> exchanges;
  // Records what, the two exchanged indices, and the first and last of the moved range.
  m->OnSortExchange = [&](QEL_platform::TObject*, uint8_t what, int32_t a, int32_t b, int32_t f, int32_t l) {
    exchanges.push_back({what, a, b, f, l});
  };
  // Rows 1..3 by column 1, moving columns 2..3 with the key column outside.
  m->SortRows(1, true, 2, 1, 3, 3);
  EXPECT_EQ(Rows(*m), (TRows{{1, 10, 100}, {2, 20, 200}, {3, 30, 300}, {0, 0, 0}}));
  ASSERT_FALSE(exchanges.empty());
  for (auto& e : exchanges) {
    EXPECT_EQ(e[0], 2);
    EXPECT_EQ(e[3], 2);
    EXPECT_EQ(e[4], 3);
  }
  // Descending by column 3 over the whole matrix; the zero row has the smallest key and stays
  // last.
  m->SortRows(3, false, 0, 0, 0, 0);
  EXPECT_EQ(Rows(*m), (TRows{{3, 30, 300}, {2, 20, 200}, {1, 10, 100}, {0, 0, 0}}));
  // Transposed: columns ordered by row 1, moving row 2 only.
  auto t = Mat({{3, 1, 2}, {30, 10, 20}});
  exchanges.clear();
  t->OnSortExchange = m->OnSortExchange;
  // Callbacks report what = 1 and the range 2..2.
  t->SortCols(1, true, 0, 2, 0, 2);
  EXPECT_EQ(Rows(*t), (TRows{{1, 2, 3}, {10, 20, 30}}));
  ASSERT_FALSE(exchanges.empty());
  for (auto& e : exchanges) EXPECT_EQ((std::array<int32_t, 3>{e[0], e[3], e[4]}), (std::array<int32_t, 3>{1, 2, 2}));
  // Mirroring and sorting a matrix with no columns must keep its rows.
  auto empty = Mat({{1}, {2}});
  empty->Resize(0, 2);
  empty->MirrorRows();
  empty->SortRows(1, false, 0, 0, 0, 0);
  EXPECT_EQ(empty->NrOfRows(), 2);
}

TEST(MatrixRearrange, SortOfOneRowDoesNotNotify) {
  auto m = Mat({{2, 1}, {1, 2}});
  TChangeCounter events;
  events.Attach(*m);
  // Row range 2..2 and, for SortCols, column range 1..1: one line sorts to itself and fires
  // nothing.
  m->SortRows(1, true, 0, 2, 0, 2);
  m->SortCols(1, true, 1, 0, 1, 0);
  EXPECT_EQ(events.count, 0);
}

// ---------------------------------------------------------------------------
// Arithmetic and products

TEST(MatrixArithmetic, ElementWiseAndScalar) {
  auto a = Mat({{1, 2}, {3, 4}});
  auto b = Mat({{10, 20}, {30, 40}});
  EXPECT_TRUE(a->Add(b.get()));
  EXPECT_EQ(Rows(*a), (TRows{{11, 22}, {33, 44}}));
  // Subtracting a matrix from itself gives zeros.
  EXPECT_TRUE(a->Subtract(a.get()));
  EXPECT_EQ(Rows(*a), (TRows{{0, 0}, {0, 0}}));
  TChangeCounter events;
  events.Attach(*a);
  // A shape mismatch or a null operand returns false and fires no event.
  EXPECT_FALSE(a->Add(Mat({{1, 2, 3}}).get()));
  EXPECT_FALSE(a->Subtract(nullptr));
  EXPECT_EQ(events.count, 0);
  b->SMult(0.5);
  b->SAdd(1);
  // 10 * 0.5 + 1 = 6, and the trace is 6 + 21 = 27; a non-square matrix has trace 0.
  EXPECT_EQ(Rows(*b), (TRows{{6, 11}, {16, 21}}));
  EXPECT_EQ(b->Trace(), 27);
  EXPECT_EQ(Mat({{1, 2, 3}})->Trace(), 0);
}

TEST(MatrixProduct, AgreesWithEigenOverShapes) {
  std::mt19937 gen(11);
  // Shapes around the tile and block edges of the kernel.
  const int32_t dims[][3] = {{1, 1, 1},   {1, 7, 1},    {7, 1, 9},     {6, 8, 5},   {13, 17, 11},
                             {97, 9, 33}, {5, 300, 2},  {130, 70, 260}, {2, 2, 600}, {200, 203, 199}};
  // a is m rows by k columns and b is k by n. The tolerance grows with k, as each product element
  // sums k terms.
  for (auto [m, k, n] : dims) {
    auto a = Random(k, m, gen);
    auto b = Random(n, k, gen);
    TMatrix p;
    p.Resize(n, m);
    ASSERT_TRUE(a->Multiply(b.get(), &p));
    RowMajor expected = ToEigen(*a) * ToEigen(*b);
    EXPECT_LE((ToEigen(p) - expected).cwiseAbs().maxCoeff(), 1e-13 * k) << m << "x" << k << "x" << n;

    auto at = Random(m, k, gen);  // k rows, m columns: at^T is m x k
    ASSERT_TRUE(at->TransposeAndMultiply(b.get(), &p));
    expected = ToEigen(*at).transpose() * ToEigen(*b);
    EXPECT_LE((ToEigen(p) - expected).cwiseAbs().maxCoeff(), 1e-13 * k) << m << "x" << k << "x" << n;
  }
}

TEST(MatrixProduct, EveryProcessorPathAgreesWithEigen) {
  using detail::TGemmPath;
  std::mt19937 gen(17);
  for (TGemmPath path : {TGemmPath::Plain, TGemmPath::Avx2}) {
    // Paths the processor cannot run are skipped.
    if (!detail::GemmPathAvailable(path)) continue;
    for (auto [m, k, n] : {std::array{5, 3, 7}, {6, 8, 8}, {103, 300, 19}, {97, 257, 2050}}) {
      auto a = Random(k, m, gen);
      auto b = Random(n, k, gen);
      RowMajor c(m, n);
      // Arguments: path, m, n, k, A with its row and column strides, B with its row stride, C with
      // its row stride n.
      detail::Gemm(path, m, n, k, a->Data(), a->Stride(), 1, b->Data(), b->Stride(), c.data(), n);
      const RowMajor expected = ToEigen(*a) * ToEigen(*b);
      EXPECT_LE((c - expected).cwiseAbs().maxCoeff(), 1e-13 * k) << static_cast<int>(path) << ": " << m;
      // The transposed operand through swapped strides.
      auto at = Random(m, k, gen);
      detail::Gemm(path, m, n, k, at->Data(), 1, at->Stride(), b->Data(), b->Stride(), c.data(), n);
      const RowMajor expected_t = ToEigen(*at).transpose() * ToEigen(*b);
      EXPECT_LE((c - expected_t).cwiseAbs().maxCoeff(), 1e-13 * k) << static_cast<int>(path) << ": " << m;
    }
  }
}

TEST(MatrixProduct, AliasedProductIsRight) {
  auto a = Mat({{1, 2}, {3, 4}});
  auto b = Mat({{5, 6}, {7, 8}});
  // The output may be either operand or both; the result equals the product of the inputs as they
  // were before the call.
  ASSERT_TRUE(a->Multiply(b.get(), a.get()));
  EXPECT_EQ(Rows(*a), (TRows{{19, 22}, {43, 50}}));
  auto c = Mat({{1, 2}, {3, 4}});
  ASSERT_TRUE(c->Multiply(b.get(), b.get()));
  EXPECT_EQ(Rows(*b), (TRows{{19, 22}, {43, 50}}));
  auto s = Mat({{1, 2}, {3, 4}});
  ASSERT_TRUE(s->Multiply(s.get(), s.get()));
  EXPECT_EQ(Rows(*s), (TRows{{7, 10}, {15, 22}}));
  auto t = Mat({{1, 2}, {3, 4}});
  // T^T T: 1*1 + 3*3 = 10, 1*2 + 3*4 = 14, 2*2 + 4*4 = 20.
  ASSERT_TRUE(t->TransposeAndMultiply(t.get(), t.get()));
  EXPECT_EQ(Rows(*t), (TRows{{10, 14}, {14, 20}}));
}

TEST(MatrixProduct, ProductIsSizedAndInnerMismatchLeavesItUntouched) {
  auto a = Mat({{1, 2, 3}, {4, 5, 6}});  // 3 columns, 2 rows
  auto b = Mat({{1}, {2}, {3}});          // 1 column, 3 rows
  auto p = Mat({{9, 9}, {9, 9}});
  TChangeCounter events;
  events.Attach(*a);
  EXPECT_FALSE(a->Multiply(nullptr, p.get()));
  EXPECT_FALSE(a->Multiply(b.get(), nullptr));
  EXPECT_FALSE(a->TransposeAndMultiply(b.get(), p.get()));  // rows 2 and 3 differ
  EXPECT_FALSE(b->Multiply(a.get(), p.get()));              // 1 column, 2 rows
  // Every failed call leaves p as it was.
  EXPECT_EQ(Rows(*p), (TRows{{9, 9}, {9, 9}}));
  ASSERT_TRUE(a->Multiply(b.get(), p.get()));  // the 2 x 2 result becomes 1 x 2
  // 1 + 4 + 9 = 14 and 4 + 10 + 18 = 32.
  EXPECT_EQ(Rows(*p), (TRows{{14}, {32}}));
  ASSERT_TRUE(a->TransposeAndMultiply(a.get(), p.get()));
  // a^T a: for example 1*1 + 4*4 = 17.
  EXPECT_EQ(Rows(*p), (TRows{{17, 22, 27}, {22, 29, 36}, {27, 36, 45}}));
  EXPECT_EQ(events.count, 0);
}

TEST(MatrixProduct, NoEventOnThisAndOnePerProductElement) {
  auto a = Mat({{1, 2}, {3, 4}});
  auto b = Mat({{1, 0}, {0, 1}});
  TMatrix p;
  p.Resize(2, 2);
  TChangeCounter on_a, on_p;
  on_a.Attach(*a);
  on_p.Attach(p);
  ASSERT_TRUE(a->Multiply(b.get(), &p));
  EXPECT_EQ(on_a.count, 0);
  // The product fires events only on p, none on a.
  EXPECT_EQ(on_p.count, 4);  // one per stored element, as SetVal gives
  EXPECT_EQ(Rows(p), Rows(*a));
}

TEST(MatrixProduct, InnerDimensionZeroGivesZeros) {
  TMatrix a, b;
  a.Resize(0, 2);
  b.Resize(3, 0);
  auto p = Mat({{9, 9, 9}, {9, 9, 9}});
  // Zero inner length: each element sums no terms and is 0.
  ASSERT_TRUE(a.Multiply(&b, p.get()));
  EXPECT_EQ(Rows(*p), (TRows{{0, 0, 0}, {0, 0, 0}}));
}

TEST(MatrixProduct, TransposeTimesVector) {
  auto a = Mat({{1, 2, 3}, {4, 5, 6}});
  QEL_vector::TVector v, w;
  EXPECT_TRUE(v.Resize(2));
  v.SetVal(1, 1);
  v.SetVal(2, -1);
  EXPECT_TRUE(w.Resize(3));
  ASSERT_TRUE(a->TransposeAndMultiply(&v, &w));
  // Each column of a minus its second row's value: 1 - 4, 2 - 5, 3 - 6.
  EXPECT_EQ((std::vector<double>(w.Data(), w.Data() + 3)), (std::vector<double>{-3, -3, -3}));
  EXPECT_TRUE(w.Resize(1));
  ASSERT_TRUE(a->TransposeAndMultiply(&v, &w));  // W takes the size
  EXPECT_EQ(w.NrOfElem(), 3);
  EXPECT_TRUE(v.Resize(3));
  // v needs one element per row of a; 3 against 2 rows fails.
  EXPECT_FALSE(a->TransposeAndMultiply(&v, &w));
}

TEST(MatrixProduct, MatrixTimesVector) {
  auto a = Mat({{1, 2, 3}, {4, 5, 6}});
  QEL_vector::TVector v{1, 0, -1}, w;
  // w starts empty and receives 2 elements: 1 - 3 and 4 - 6.
  ASSERT_TRUE(a->Multiply(&v, &w));
  EXPECT_EQ((std::vector<double>(w.begin(), w.end())), (std::vector<double>{-2, -2}));
  QEL_vector::TVector short_v{1, 2};
  EXPECT_FALSE(a->Multiply(&short_v, &w));
  EXPECT_FALSE(a->Multiply(&v, nullptr));
}

}  // namespace
}  // namespace QEL_matrix
