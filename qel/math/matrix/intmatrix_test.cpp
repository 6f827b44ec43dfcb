/*
 * Exercises TIntMatrix in dense and sparse modes through its public methods. Dense builds a matrix
 * from rows of values with Resize and SetVal, and Rows reads one back with GetVal, so most checks
 * compare nested vectors. The tests cover sparse insertion order, bounds and capacity, mode
 * changes, and agreement of statistics and transposition between the modes. They also cover
 * extremes and sums at the limits of int32_t, products with aliasing and 32-bit wrap, sorting and
 * copies. Finally they check the text, sparse and binary formats, including malformed input that
 * must leave the target unchanged.
 */
#include <qel/math/matrix/intmatrix.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include <qel/base/streams/streams_io.h>
#include <qel/math/vector/vector.h>
#include <qel/platform/streams/streams.h>

namespace QEL_matrix {
namespace {

// A dense matrix from rows of values (rows[r-1][c-1] is element (c, r)).
std::unique_ptr<TIntMatrix> Dense(const std::vector<std::vector<int32_t>>& rows) {
  // Every row must be as long as rows[0], which sets the column count.
  auto m = std::make_unique<TIntMatrix>();
  m->Resize(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) m->SetVal(int32_t(c + 1), int32_t(r + 1), rows[r][c]);
  return m;
}

std::vector<std::vector<int32_t>> Rows(const TIntMatrix& m) {
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(m.NrOfRows()));
  for (int32_t r = 1; r <= m.NrOfRows(); ++r)
    for (int32_t c = 1; c <= m.NrOfColumns(); ++c) rows[r - 1].push_back(m.GetVal(c, r));
  return rows;
}

TEST(TIntMatrixSparse, InsertionKeepsOrderBoundsAndSize) {
  // Built with growth step 2 and no owner, the matrix starts sparse and empty, and SetVal widens
  // its size to cover each entry.
  TIntMatrix m(nullptr, 2);
  EXPECT_TRUE(m.IsSparse());
  EXPECT_EQ(m.NrOfColumns(), 0);
  EXPECT_EQ(m.NrOfRows(), 0);
  int changes = 0;
  m.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  m.SetVal(5, 2, 7);
  EXPECT_EQ(m.NrOfColumns(), 5);
  EXPECT_EQ(m.NrOfRows(), 2);
  EXPECT_EQ(m.GetVal(5, 2), 7);
  EXPECT_EQ(m.GetVal(4, 2), 0);
  m.SetVal(5, 2, 0);  // the entry stays
  EXPECT_EQ(m.NrOfEntries(), 1);
  m.SetVal(0, 1, 3);  // below 1: ignored
  // Two changes are counted, from the SetVal that stored 7 and the one that stored 0; the call at
  // column 0 changed nothing.
  EXPECT_EQ(changes, 2);

  TIntMatrix s(nullptr, 2);
  s.SetVal(3, 1, 31);
  s.SetVal(1, 2, 12);
  s.SetVal(1, 1, 11);
  // Inserted out of order, the entries must come back sorted by column, then row.
  ASSERT_EQ(s.NrOfEntries(), 3);
  EXPECT_EQ(s.Capacity(), 4);  // grown once by the step
  const int32_t order[][3] = {{1, 1, 11}, {1, 2, 12}, {3, 1, 31}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.GetEntry(i + 1).Col, order[i][0]);
    EXPECT_EQ(s.GetEntry(i + 1).Row, order[i][1]);
    EXPECT_EQ(s.GetEntry(i + 1).Value, order[i][2]);
  }
  EXPECT_EQ(s.MinCol(), 1);
  EXPECT_EQ(s.MaxCol(), 3);
  EXPECT_EQ(s.MaxRow(), 2);
  s.SparseToArray();
  EXPECT_FALSE(s.IsSparse());
  // Back in dense mode the matrix is 3 x 2, and absent elements read as 0.
  EXPECT_EQ(Rows(s), (std::vector<std::vector<int32_t>>{{11, 0, 31}, {12, 0, 0}}));
}

TEST(TIntMatrixSparse, FillResizeAndModeChanges) {
  TIntMatrix m(nullptr, 1);
  m.SetVal(3, 1, 5);
  m.SetVal(1, 2, -4);
  // Fill touches only stored entries: (3, 1) becomes 9, but the absent (2, 1) stays 0.
  m.Fill(9);
  EXPECT_EQ(m.NrOfEntries(), 2);
  EXPECT_EQ(m.GetVal(3, 1), 9);
  EXPECT_EQ(m.GetVal(2, 1), 0);
  int changes = 0;
  m.OnChange = [&](QEL_platform::TObject*) { ++changes; };
  // Resize drops what lies beyond, reports success and stays silent.
  EXPECT_TRUE(m.Resize(2, 2));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(m.NrOfEntries(), 1);
  EXPECT_EQ(m.GetVal(3, 1), 0);
  // MaxCol follows the remaining entry at column 1, while NrOfColumns keeps the requested 2.
  EXPECT_EQ(m.MaxCol(), 1);
  EXPECT_EQ(m.NrOfColumns(), 2);
  // Fill(0) removes every entry; MinCol falls to INT32_MAX while MaxCol stays 1, and SparseToArray
  // then gives a 1 x 1 matrix.
  m.Fill(0);
  EXPECT_EQ(m.NrOfEntries(), 0);
  EXPECT_EQ(m.MinCol(), INT32_MAX);
  EXPECT_EQ(m.MaxCol(), 1);
  m.SparseToArray();
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);

  auto d = Dense({{0, 4, 0}, {7, 0, -1}});
  // Step 0 is raised to 1, and only the three nonzero elements 4, 7 and -1 become entries.
  d->ArrayToSparse(0);
  EXPECT_TRUE(d->IsSparse());
  EXPECT_EQ(d->GrowthStep(), 1);
  EXPECT_EQ(d->NrOfEntries(), 3);
  EXPECT_EQ(d->NrOfColumns(), 3);
  EXPECT_EQ(d->GetVal(2, 1), 4);
  EXPECT_EQ(d->GetVal(3, 2), -1);
  d->SparseToArray();
  EXPECT_EQ(Rows(*d), (std::vector<std::vector<int32_t>>{{0, 4, 0}, {7, 0, -1}}));
}

TEST(TIntMatrixSparse, TransposeAndStatisticsAgreeWithDense) {
  auto d = Dense({{0, 4, 0, 2}, {7, 0, -1, 0}, {0, 0, 3, 8}});
  auto s = Dense({{0, 4, 0, 2}, {7, 0, -1, 0}, {0, 0, 3, 8}});
  // Same values, one copy sparse with step 4; CRCofData must not depend on the mode.
  s->ArrayToSparse(4);
  EXPECT_EQ(s->CRCofData(), d->CRCofData());
  double m1, v1, m2, v2, q[6];
  // Columns 2 to 4 over all rows: sparse zeros count like dense ones, so means and variances match
  // exactly.
  d->MeanVar(2, 0, 4, 0, m1, v1);
  s->MeanVar(2, 0, 4, 0, m2, v2);
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(v1, v2);
  EXPECT_TRUE(d->Quartiles(0, 0, 0, 0, q[0], q[1], q[2]));
  EXPECT_TRUE(s->Quartiles(0, 0, 0, 0, q[3], q[4], q[5]));
  EXPECT_EQ(q[0], q[3]);
  EXPECT_EQ(q[2], q[5]);
  // Columns 3 to 4, rows 1 to 3: 0 + 2 - 1 + 0 + 3 + 8 = 12 in both modes.
  EXPECT_EQ(s->Sum(3, 1, 4, 3), d->Sum(3, 1, 4, 3));
  int32_t c1, r1, c2, r2;
  // The value 3 occurs only at column 3, row 3, and both modes must map the found position back to
  // that cell.
  d->Find(0, 0, 0, 0, 3, c1, r1);
  s->Find(0, 0, 0, 0, 3, c2, r2);
  EXPECT_EQ(c1, 3);
  EXPECT_EQ(r1, 3);
  EXPECT_EQ(c2, 3);
  EXPECT_EQ(r2, 3);
  // Absent zeros do not count as extremes in sparse mode.
  int32_t lo, hi;
  // Column 2 holds 4, 0, 0; sparse mode sees only the entry 4, while dense mode also sees the
  // zeros.
  s->MinMax(2, 1, 2, 3, lo, hi);
  EXPECT_EQ(lo, 4);
  EXPECT_EQ(hi, 4);
  d->MinMax(2, 1, 2, 3, lo, hi);
  EXPECT_EQ(lo, 0);

  // The 4 x 3 matrices become 3 x 4, and the CRC check then compares the transposed data.
  ASSERT_TRUE(d->Transpose());
  ASSERT_TRUE(s->Transpose());
  EXPECT_EQ(s->NrOfColumns(), 3);
  EXPECT_EQ(s->NrOfRows(), 4);
  EXPECT_EQ(s->CRCofData(), d->CRCofData());
  EXPECT_EQ(Rows(*d), (std::vector<std::vector<int32_t>>{{0, 7, 0}, {4, 0, 0}, {0, -1, 3}, {2, 0, 8}}));
  s->SparseToArray();
  EXPECT_EQ(Rows(*s), Rows(*d));
}

TEST(TIntMatrix, ExtremesAndSumsOverTheWholeIntegerRange) {
  auto m = Dense({{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}});
  int32_t lo, hi;
  m->MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, INT32_MIN);
  EXPECT_EQ(hi, INT32_MAX);
  // Column 2 holds INT32_MAX twice, so the minimum is INT32_MAX too.
  m->MinMax(2, 0, 2, 0, lo, hi);
  EXPECT_EQ(lo, INT32_MAX);
  EXPECT_EQ(m->Sum(0, 0, 0, 0), int64_t(INT32_MIN) + 3 * int64_t(INT32_MAX));
  // Diagonal (1, 1) and (2, 2): INT32_MIN + INT32_MAX = -1, computed in 64 bits.
  EXPECT_EQ(m->Trace(), int64_t(INT32_MIN) + INT32_MAX);
  TIntMatrix s(nullptr, 1);
  // A single entry of INT32_MIN must come back as both extremes.
  s.SetVal(2, 3, INT32_MIN);
  s.MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, INT32_MIN);
  EXPECT_EQ(hi, INT32_MIN);
  TIntMatrix empty(nullptr, 1);
  // With no elements, the starting pair INT32_MAX, INT32_MIN is returned unchanged.
  empty.MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, INT32_MAX);
  EXPECT_EQ(hi, INT32_MIN);
}

TEST(TIntMatrix, ProductsMatchTheDefinitionAndMayAlias) {
  auto a = Dense({{1, 2, 3}, {4, 5, 6}});          // 3 columns, 2 rows
  auto b = Dense({{1, -1}, {2, 0}, {0, 3}});       // 2 columns, 3 rows
  // The product takes its size, whatever it had, as TMatrix::Multiply does.
  TIntMatrix p;
  p.Resize(5, 1);
  // First row: 1*1 + 2*2 + 3*0 = 5 and 1*(-1) + 2*0 + 3*3 = 8; the second row gives 14 and 14. p
  // goes from 5 x 1 to 2 x 2.
  ASSERT_TRUE(a->Multiply(b.get(), &p));
  EXPECT_EQ(Rows(p), (std::vector<std::vector<int32_t>>{{5, 8}, {14, 14}}));
  TIntMatrix q;
  // The transpose of a times the 2 x 2 identity is the transpose itself, three rows of two.
  ASSERT_TRUE(a->TransposeAndMultiply(Dense({{1, 0}, {0, 1}}).get(), &q));
  EXPECT_EQ(Rows(q), (std::vector<std::vector<int32_t>>{{1, 4}, {2, 5}, {3, 6}}));
  // Aliasing: the square product into one of its factors.
  auto s = Dense({{1, 1}, {1, 0}});
  // Squaring {{1, 1}, {1, 0}} into itself must read the factors before overwriting them, giving
  // {{2, 1}, {1, 1}}.
  ASSERT_TRUE(s->Multiply(s.get(), s.get()));
  EXPECT_EQ(Rows(*s), (std::vector<std::vector<int32_t>>{{2, 1}, {1, 1}}));
  // Inner sizes that do not fit, and sparse operands, leave the product alone.
  EXPECT_FALSE(a->Multiply(a.get(), &p));
  // A product into the left factor changes its shape after the product.
  auto left = Dense({{1, 2, 3}, {4, 5, 6}});
  ASSERT_TRUE(left->Multiply(b.get(), left.get()));
  EXPECT_EQ(Rows(*left), (std::vector<std::vector<int32_t>>{{5, 8}, {14, 14}}));
  b->ArrayToSparse(1);
  // With b sparse, the product is refused and p keeps the earlier 2 x 2 result.
  EXPECT_FALSE(a->Multiply(b.get(), &p));
  EXPECT_EQ(Rows(p), (std::vector<std::vector<int32_t>>{{5, 8}, {14, 14}}));
  QEL_vector::TIntVector v, w;
  EXPECT_TRUE(v.Resize(2));
  EXPECT_TRUE(w.Resize(7));
  v.SetVal(1, 1);
  v.SetVal(2, -1);
  // a transposed times (1, -1) gives 1 - 4, 2 - 5 and 3 - 6, all -3, and w shrinks from 7 to 3
  // elements.
  ASSERT_TRUE(a->TransposeAndMultiply(&v, &w));
  EXPECT_EQ(w.NrOfElem(), 3);
  EXPECT_EQ(w.GetVal(1), -3);
  EXPECT_EQ(w.GetVal(3), -3);
  // Products wrap in 32 bits like every element operation.
  auto big = Dense({{65536}});
  // 65536 * 65536 = 2^32, which wraps to 0 in 32 bits.
  EXPECT_TRUE(big->Multiply(big.get(), big.get()));
  EXPECT_EQ(big->GetVal(1, 1), 0);
}

TEST(TIntMatrix, SortRowsKeepsRowsTogether) {
  auto m = Dense({{3, 30, 300}, {1, 10, 100}, {2, 20, 200}, {1, 11, 111}});
  int exchanges = 0;
  // For this 4 x 3 matrix, each exchange must arrive with what = 2, first 1 and last 3.
  m->OnSortExchange = [&](QEL_platform::TObject*, uint8_t what, int32_t, int32_t, int32_t first, int32_t last) {
    EXPECT_EQ(what, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    ++exchanges;
  };
  // Rows are sorted by column 1, ascending. The checks below confirm that each row kept its own
  // values (x, 10x or 10x + 1, 100x or 111x) and that key 3 ends last.
  m->SortRows(1, true, 0, 0, 0, 0);
  EXPECT_GT(exchanges, 0);
  for (int32_t r = 1; r <= 4; ++r) {
    EXPECT_EQ(m->GetVal(2, r), 10 * m->GetVal(1, r) + (m->GetVal(2, r) % 10));
    EXPECT_EQ(m->GetVal(3, r) / 100, m->GetVal(1, r));
  }
  EXPECT_EQ(m->GetVal(1, 4), 3);
  m->OnSortExchange = nullptr;
  m->SortCols(1, false, 0, 0, 0, 0);  // columns by row 1, descending
  // For these expectations row 1 must hold 1, 10, 100; the descending sort then puts 100 first and
  // 1 last.
  EXPECT_EQ(m->GetVal(1, 1), 100);
  EXPECT_EQ(m->GetVal(3, 1), 1);
}

TEST(TIntMatrix, DenseStorageResizeCopyAndMessages) {
  auto m = Dense({{1, 2}, {3, 4}});
  // With zero columns and three rows, reads fall outside and give 0, and the SetVal that follows
  // leaves nothing behind, as the next check shows.
  ASSERT_TRUE(m->Resize(0, 3));
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->GetVal(1, 1), 0);
  m->SetVal(1, 1, 9);
  ASSERT_TRUE(m->Resize(2, 2));
  // The kept column comes back.
  EXPECT_EQ(Rows(*m), (std::vector<std::vector<int32_t>>{{1, 0}, {3, 0}}));

  // Overlapping copy within one matrix.
  auto c = Dense({{1, 2, 3, 4}});
  // The source and target ranges overlap within one row; the result must be {1, 1, 2, 3}, as if
  // the source were read before being overwritten.
  c->CopyFrom(c.get(), 1, 1, 3, 1, 2, 1);
  EXPECT_EQ(Rows(*c), (std::vector<std::vector<int32_t>>{{1, 1, 2, 3}}));
  QEL_vector::TIntVector v;
  EXPECT_TRUE(v.Resize(2));
  // Row 1, columns 2 to 4, goes into a vector resized from 2 to 3 elements: 1, 2, 3.
  c->CopyRowToVec(&v, 1, 2, 4);
  EXPECT_EQ(v.NrOfElem(), 3);
  EXPECT_EQ(v.GetVal(1), 1);
  EXPECT_EQ(v.GetVal(3), 3);
  // 0, 0 takes the whole of column 4, a single row, so v holds just 3.
  c->CopyColToVec(&v, 4, 0, 0);
  EXPECT_EQ(v.NrOfElem(), 1);
  EXPECT_EQ(v.GetVal(1), 3);

  auto g = Dense({{2, 0, -1}});
  try {
    // The -1 in {2, 0, -1} must raise an EQELMatrixError with the message checked below.
    g->GeometricMean(0, 0, 0, 0);
    FAIL();
  } catch (const EQELMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"TIntMatrix\": negative argument passed to GeometricMean");
  }
  // HarmonicMean over the values 2 and 0 must throw as well.
  EXPECT_THROW(g->HarmonicMean(1, 1, 2, 1), EQELMatrixError);
  // sqrt(2 * 8) = 4.
  EXPECT_DOUBLE_EQ(Dense({{2, 8}})->GeometricMean(0, 0, 0, 0), 4.0);
  double mean, var;
  Dense({{5}})->MeanVar(0, 0, 0, 0, mean, var);
  // A single value has variance 0.
  EXPECT_EQ(var, 0.0);
}

}  // namespace
}  // namespace QEL_matrix

namespace QEL_matrix {
namespace {

// Builds the path under TMPDIR when it is set and not empty, otherwise under /tmp.
std::string TempFile(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// Writes in binary mode, so the file holds exactly the given bytes.
void WriteText(const std::string& file, const std::string& text) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

TEST(TIntMatrixFiles, TextDumpAndSparseRoundTrips) {
  auto m = Dense({{INT32_MIN, 0, 7}, {-1, INT32_MAX, 0}});
  const std::string text = TempFile("intmatrix_text.txt"), sparse = TempFile("intmatrix_sparse.txt");
  TIntMatrix back;
  ASSERT_TRUE(m->StoreOnFile(text));
  ASSERT_TRUE(back.LoadFromFile(text));
  EXPECT_EQ(Rows(back), Rows(*m));

  QEL_platform::TMemoryStream* s = nullptr;
  ASSERT_TRUE(m->SaveToStream(s));
  std::unique_ptr<QEL_platform::TMemoryStream> owned(s);
  // A 3 x 2 matrix: two size numbers plus six values at four bytes each, 32 bytes in all.
  EXPECT_EQ(s->Size(), 4 * (2 + 6));
  s->SetPosition(0);
  TIntMatrix dumped(nullptr, 1);
  // The dump yields a dense matrix even in one built sparse, and the load consumes the dump
  // exactly.
  ASSERT_TRUE(dumped.LoadFromStream(s));
  EXPECT_FALSE(dumped.IsSparse());
  EXPECT_EQ(Rows(dumped), Rows(*m));
  EXPECT_EQ(s->Position(), s->Size());

  ASSERT_TRUE(m->StoreSparseMat(sparse));
  TIntMatrix sp;
  ASSERT_TRUE(sp.LoadSparseMat(sparse));
  EXPECT_TRUE(sp.IsSparse());
  // Four nonzero elements: INT32_MIN, 7, -1 and INT32_MAX; zeros are not written for a dense
  // source.
  EXPECT_EQ(sp.NrOfEntries(), 4);
  EXPECT_EQ(sp.CRCofData(), m->CRCofData());
  // Entries in any order; the size covers them.
  WriteText(sparse, "1 1 2 5\n4 2 -3\n2 3 9\n");
  // Header 1 x 1 with two entries and step 5. The entries (4, 2) and (2, 3) arrive out of order,
  // so after loading entry 1 is at column 2 and the size grows to 4 x 3.
  ASSERT_TRUE(sp.LoadSparseMat(sparse));
  EXPECT_EQ(sp.GrowthStep(), 5);
  EXPECT_EQ(sp.NrOfColumns(), 4);
  EXPECT_EQ(sp.NrOfRows(), 3);
  EXPECT_EQ(sp.GetEntry(1).Col, 2);
  EXPECT_EQ(sp.GetVal(4, 2), -3);
  std::remove(text.c_str());
  std::remove(sparse.c_str());
}

TEST(TIntMatrixFiles, DefectiveInputsChangeNothing) {
  const std::string file = TempFile("intmatrix_bad.txt");
  struct Case {
    const char* text;
    bool sparse;
    int64_t line;        // where the fault is reported
    const char* reason;  // part of the cause
  };
  const Case cases[] = {
      {"2 1\n5\n", false, 3, "ends before column 2 of row 1"},           // a value missing
      {"2 1\n5 6 7\n", false, 2, "text follows the last value: 7"},      // one too many
      {"1 1\n1.5\n", false, 2, "column 1 of row 1 is not a 32-bit integer: 1.5"},
      {"1 1\n4294967296\n", false, 2, "not a 32-bit integer: 4294967296"},  // beyond 32 bits
      {"-1 1\n", false, 1, "the number of columns is not a count: -1"},
      {"2147483647 2147483647\n1\n", false, 1, "too short for 2147483647 x 2147483647 values"},
      {"3 3 2 1\n1 1 5\n\n1 1 6\n", true, 4, "column 1, row 1 is given twice (first on line 2)"},
      {"3 3 1 1\n0 1 5\n", true, 2, "the column of entry 1 is not an index: 0"},
      {"3 3 2 1\n1 1 5\n", true, 3, "ends before the column of entry 2"},
      {"3 3 99999999 1\n1 1 5\n", true, 1, "too short for 99999999 entries"},
      {"3 3 1 x\n", true, 1, "the growth step is not a 32-bit integer: x"},
      {"3 3 1 1\n1 1 5 6\n", true, 2, "text follows the last entry: 6"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    WriteText(file, k.text);
    // Each attempt targets a dense matrix holding 1, 2, which must survive both the failing load
    // and the throwing variant.
    auto m = Dense({{1, 2}});
    QEL_qelbase::TLoadError error;
    EXPECT_FALSE(k.sparse ? m->LoadSparseMat(file, &error) : m->LoadFromFile(file, &error));
    EXPECT_FALSE(m->IsSparse());
    EXPECT_EQ(Rows(*m), (std::vector<std::vector<int32_t>>{{1, 2}}));
    EXPECT_EQ(error.FileName, file);
    EXPECT_EQ(error.Line, k.line);
    EXPECT_NE(error.Reason.find(k.reason), std::string::npos) << error.Reason;
    try {
      k.sparse ? m->LoadSparseMatOrThrow(file) : m->LoadFromFileOrThrow(file);
      ADD_FAILURE() << "no error";
    } catch (const QEL_qelbase::EQELMatrixError& e) {
      // The thrown message is file:line: reason, with the same cause the TLoadError recorded.
      EXPECT_EQ(e.Message(), file + ":" + std::to_string(k.line) + ": " + error.Reason);
    }
    EXPECT_EQ(Rows(*m), (std::vector<std::vector<int32_t>>{{1, 2}}));
  }
  // A good load clears an earlier failure.
  QEL_qelbase::TLoadError error;
  WriteText(file, "2 1\n3 4\n");
  auto good = Dense({{1, 2}});
  // Reusing the same TLoadError: a good load leaves it without a failure.
  EXPECT_TRUE(good->LoadFromFile(file, &error));
  EXPECT_FALSE(error.Failed());
  WriteText(file, "2 1 1 1\n2 1 4\n");
  // A missing file fails with line -1, since no line is known.
  EXPECT_FALSE(good->LoadSparseMat(file + ".none", &error));
  EXPECT_EQ(error.Line, -1);
  EXPECT_TRUE(good->LoadSparseMat(file, &error));
  EXPECT_FALSE(error.Failed());
  EXPECT_EQ(good->GetVal(2, 1), 4);
  std::remove(file.c_str());
  auto m = Dense({{1, 2}});
  // Without a TLoadError, a missing file simply gives false.
  EXPECT_FALSE(m->LoadFromFile(file));

  // A dump cut short, or announcing more than the stream holds.
  QEL_platform::TMemoryStream s;
  EXPECT_TRUE(Dense({{1, 2, 3}})->SaveToStream(s));
  // Cut to 19 bytes, the 3 x 1 dump has 11 bytes after its header, room for only 2 values. The
  // load fails, the position returns to 0 and m keeps {1, 2}.
  s.SetSize(s.Size() - 1);
  s.SetPosition(0);
  EXPECT_FALSE(m->LoadFromStream(&s));
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(Rows(*m), (std::vector<std::vector<int32_t>>{{1, 2}}));
  QEL_platform::TMemoryStream huge;
  // A header announcing INT32_MAX x INT32_MAX with no values after it must be refused before
  // anything is allocated.
  QEL_streams::WriteLongintToStream(huge, INT32_MAX);
  QEL_streams::WriteLongintToStream(huge, INT32_MAX);
  huge.SetPosition(0);
  EXPECT_FALSE(m->LoadFromStream(&huge));
  EXPECT_FALSE(m->LoadFromStream(nullptr));
}

}  // namespace
}  // namespace QEL_matrix
