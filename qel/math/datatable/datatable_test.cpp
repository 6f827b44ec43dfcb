/*
 * Unit tests for TDataTable, each building a small table (often through Fill) and checking its
 * values, names, scale types, cell states, statistics, structure changes and fired events against
 * hand-worked numbers. EventLog turns the table's event callbacks into one letter per event, so a
 * test can compare a whole firing sequence as one string. Only events fired after Attach are
 * recorded, which is why tests attach after their setup. The covariance test sets the global
 * feedback hook and abort flag and puts both back before it returns, because later tests share
 * them.
 */
#include <qel/math/datatable/datatable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <qel/base/qelbase/hooks.h>
#include <qel/base/univconst/univconst.h>
#include <qel/math/vector/vector.h>

namespace QEL_datatable {
namespace {

// A table of Cols x Rows with values from a row-major list.
void Fill(TDataTable& t, int32_t Cols, const std::vector<double>& RowMajor) {
  // Integer division drops a trailing partial row, and Cols must not be zero; for example 6 values
  // with Cols 2 give 3 rows.
  const int32_t rows = static_cast<int32_t>(RowMajor.size()) / Cols;
  // Resizing first makes every 1-based (c, r) that SetElem writes exist.
  t.Resize(Cols, rows);
  // Indices are 1-based, so cell (c, r) takes RowMajor[(r-1)*Cols + c-1]; with Cols 2, cell (2, 3)
  // takes index 5.
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= Cols; ++c) t.SetElem(c, r, RowMajor[static_cast<size_t>((r - 1) * Cols + c - 1)]);
}

// The events a table fires, in order, as letters.
struct EventLog {
  // Letters in firing order: D change, S setup, N names, A attributes, C cell state, R resize.
  std::string seen;
  // Overwrites any handlers already on the table, and the lambdas capture this, so the log must
  // stay alive while the table can fire them.
  void Attach(TDataTable& t) {
    t.OnChange = [this](QEL_platform::TObject*) { seen += 'D'; };
    t.OnChangeSetup = [this](QEL_platform::TObject*) { seen += 'S'; };
    t.OnChangeNames = [this](QEL_platform::TObject*) { seen += 'N'; };
    t.OnChangeAttrib = [this](QEL_platform::TObject*) { seen += 'A'; };
    t.OnChangeCellState = [this](QEL_platform::TObject*) { seen += 'C'; };
    t.OnResize = [this](QEL_platform::TObject*, int32_t, int32_t, int32_t, int32_t) { seen += 'R'; };
  }
};

// A fresh table is 1 x 1, with default names "C-1" and "R-1", the interval scale and value 0; a
// column outside the table reports stUnknown.
TEST(DataTable, NewTableResizeAndRanges) {
  TDataTable t;
  EXPECT_EQ(t.NrOfColumns(), 1);
  EXPECT_EQ(t.NrOfRows(), 1);
  EXPECT_EQ(t.GetColName(1), "C-1");
  EXPECT_EQ(t.GetRowName(1), "R-1");
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  EXPECT_EQ(t.GetElem(1, 1), 0);
  EXPECT_EQ(t.GetMScaleType(2), stUnknown);
  EventLog log;
  log.Attach(t);
  t.SetElem(1, 1, 4.5);
  t.SetColName(1, "height");
  t.Resize(3, 2);
  t.Resize(3, 2);
  t.Resize(0, 5);
  // SetElem gives D, SetColName gives N and the first Resize gives R; the repeated same-size
  // Resize and the zero-column Resize add nothing.
  EXPECT_EQ(log.seen, "DNR");
  EXPECT_EQ(t.GetElem(1, 1), 4.5);
  EXPECT_EQ(t.GetColName(1), "height");
  EXPECT_EQ(t.GetColName(3), "C-3");
  EXPECT_EQ(t.GetRowName(2), "R-2");
  t.SetColName(2, std::string(60, 'n'));
  // Column names are cut to 50 characters.
  EXPECT_EQ(t.GetColName(2).size(), 50u);
  // The lookup ignores surrounding blanks and letter case, and 0 means no match.
  EXPECT_EQ(t.FindColIndex("  HEIGHT "), 1);
  EXPECT_EQ(t.FindColIndex("weight"), 0);
  struct Range {
    int32_t lo, hi, wantLo, wantHi;
  };
  // With 3 columns: either bound 0 gives the full range 1..3, reversed bounds {5, 2} come out as
  // 2..3, and a negative low end becomes 1.
  for (const Range& r : std::vector<Range>{{0, 0, 1, 3}, {5, 2, 2, 3}, {-1, 2, 1, 2}, {3, 0, 1, 3}}) {
    int32_t lo = r.lo, hi = r.hi;
    t.MakeValidColRange(lo, hi);
    EXPECT_EQ(lo, r.wantLo);
    EXPECT_EQ(hi, r.wantHi);
  }
}

TEST(DataTable, NominalIdentifiersNeverOverwriteOrFillNonNominalColumns) {
  TDataTable t;
  t.SetName("dt");
  t.Resize(2, 3);
  // A non-nominal column refuses and keeps its slots empty.
  EXPECT_FALSE(t.SetElemNominal(1, 1, "red"));
  t.SetMScaleType(1, stNominal);
  // An ID slot that was never filled reads back as an empty string.
  EXPECT_EQ(t.GetNominalID(1, 1), "");
  // Ordinals follow the order of adding, 1 to 25; the next line shows 25 is the capacity.
  for (int k = 1; k <= 25; ++k) EXPECT_EQ(t.AddNominalID(1, "id" + std::to_string(k)), k);
  // A case-insensitive match returns the existing ordinal instead of taking a new slot.
  EXPECT_EQ(t.AddNominalID(1, "ID7"), 7);
  EXPECT_EQ(t.AddNominalID(1, "one more"), 0);  // full: nothing replaced
  EXPECT_EQ(t.GetNominalID(1, 25), "id25");
  // The cell stores the matched ordinal, 3, and reads back with the stored spelling "id3".
  EXPECT_TRUE(t.SetElemNominal(1, 2, "Id3"));
  EXPECT_EQ(t.GetElem(1, 2), 3);
  EXPECT_EQ(t.GetElemNominal(1, 2), "id3");
  // With the list full, an unknown ID throws, and the message names the component set by SetName.
  try {
    t.SetElemNominal(1, 3, "brand new");
    ADD_FAILURE();
  } catch (const EQELDataTableError& e) {
    EXPECT_EQ(e.Message(), "Component \"dt\": number of available nominal values exceeded");
  }
  // 30.4 has no ID slot, so it reads back as its rounded number.
  t.SetElem(1, 3, 30.4);
  EXPECT_EQ(t.GetElemNominal(1, 3), "30");
  // Adding an ID to a non-nominal column makes it nominal, and the ID is cut to 10 characters.
  EXPECT_EQ(t.AddNominalID(2, "first ID is cut"), 1);
  EXPECT_EQ(t.GetMScaleType(2), stNominal);
  EXPECT_EQ(t.GetNominalID(2, 1), "first ID i");
  EXPECT_EQ(t.ListOfCategorialVars(), (QEL_qelbase::TIntArray{1, 2}));
  // Leaving the nominal scale clears the column's IDs.
  t.SetMScaleType(2, stRatio);
  EXPECT_EQ(t.GetNominalID(2, 1), "");
  EXPECT_EQ(t.OrdinalOfNominalID(1, "", true), 0);
}

TEST(DataTable, CellStatesAndMarks) {
  TDataTable t;
  Fill(t, 2, {1, 2, 3, 4, 5, 6});
  EventLog log;
  log.Attach(t);
  // The second identical call fires nothing, and SetIsEmpty and SetIsImputed fire D, not C, which
  // gives "CDD".
  t.SetCellState(1, 1, csMark1 | 4);
  t.SetCellState(1, 1, csMark1 | 4);  // unchanged: no event
  t.SetIsEmpty(2, 3, true);
  t.SetIsImputed(1, 2, true);
  EXPECT_EQ(log.seen, "CDD");
  EXPECT_FALSE(t.GetIsNumber(2, 3));
  EXPECT_TRUE(t.GetIsImputed(1, 2));
  EXPECT_TRUE(t.IfRowHasCellState(3, csEmpty));
  EXPECT_FALSE(t.IfColHasCellState(1, csEmpty));
  // A cell counts if it has any of the given bits: (1,1) has csMark1 and (1,2) is imputed, so the
  // count is 2.
  EXPECT_EQ(t.CountMarkedCellsInColumn(1, csMark1 | csImputed), 2);
  int32_t n;
  // Zero bounds cover the whole table; only (1,1) is marked, with value 1, so the sum is 1 over n
  // = 1 cell.
  EXPECT_EQ(t.SumOfMarkedCells(0, 0, 0, 0, csMark1, n), 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t.SumOfMarkedCells(0, 0, 0, 0, 3, n), 0);  // bits 1 and 2 never mark
  // csMark1 and csMark2 swap while other bits stay, so csMark1|4 becomes csMark2|4.
  t.ExchangeMarkings();
  EXPECT_EQ(t.GetCellState(1, 1), csMark2 | 4);
  EXPECT_EQ(t.FillMarkedCells(9, csMark2), 1);
  EXPECT_EQ(t.GetElem(1, 1), 9);
  // The bit flips in every cell, so the untouched (2,2) goes from 0 to csMark1.
  t.InvertCellStates(csMark1);
  EXPECT_EQ(t.GetCellState(2, 2), csMark1);
  // Only the marks are cleared; the other bit 4 on (1,1) stays.
  t.UnmarkAllCells();
  EXPECT_EQ(t.GetCellState(1, 1), 4);
  EXPECT_EQ(t.CountEmptyCells(0, 0, 0, 0), 1);
  EXPECT_EQ(t.CountImputedCells(0, 0, 0, 0), 1);
  TDataTable other;
  // Copying cell states needs equal sizes: 1 x 1 against 2 x 3 fails, and after the resize it
  // succeeds and the checksums agree.
  EXPECT_FALSE(other.CopyCellStatesFrom(&t));
  other.Resize(2, 3);
  EXPECT_TRUE(other.CopyCellStatesFrom(&t));
  EXPECT_EQ(other.CRCofCellStates(), t.CRCofCellStates());
}

TEST(DataTable, MinMaxOfMarkedCellsSkipsEmptyAndUnmarkedCells) {
  // Column 1 interval, column 2 nominal (marked cells of every scale count).
  // The extremes of the table sit in cells that must not count: -50 and 900
  // are marked but empty, -70 is not marked, 500 carries only the other mark.
  TDataTable t;
  Fill(t, 2, {5, 1, -50, 2, 7, 3, -70, 1, 900, 2, 500, 3});
  t.SetMScaleType(2, stNominal);
  for (int32_t r = 1; r <= 5; ++r) t.SetCellState(1, r, csMark1);
  t.SetCellState(1, 6, csMark2);
  t.SetCellState(1, 4, 0);
  t.SetIsEmpty(1, 2, true);
  t.SetIsEmpty(1, 5, true);
  t.SetCellState(2, 3, csMark1);
  double lo = 0, hi = 0;
  EXPECT_EQ(t.MinMaxOfMarkedCells(0, 0, 0, 0, csMark1, lo, hi), 3);  // 5, 7 and the nominal 3
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 7);
  // Column 1 with either mark: rows 1, 3 and 6 hold 5, 7 and 500; row 4 is unmarked and rows 2 and
  // 5 are empty.
  EXPECT_EQ(t.MinMaxOfMarkedCells(1, 0, 1, 0, csMark1 | csMark2, lo, hi), 3);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 500);
  // With no counting cell, the result is 0 and the bounds stay at +uc_MaxDouble and -uc_MaxDouble.
  EXPECT_EQ(t.MinMaxOfMarkedCells(2, 0, 2, 0, csMark2, lo, hi), 0);
  EXPECT_EQ(lo, static_cast<double>(QEL_univconst::uc_MaxDouble));
  EXPECT_EQ(hi, -static_cast<double>(QEL_univconst::uc_MaxDouble));
  // The valid cells of a nominal column count with their rounded values.
  t.SetElem(2, 1, 0.6);
  t.SetElem(2, 3, 3.4);
  // Column 2 holds 0.6, 2, 3.4, 1, 2, 3, which round to 1, 2, 3, 1, 2, 3; all six count, with low
  // 1 and high 3.
  EXPECT_EQ(t.MinMaxOfValidCells(2, 0, 2, 0, lo, hi), 6);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 3);
}

TEST(DataTable, StatisticsOverNumericCells) {
  TDataTable t;
  t.SetName("s");
  Fill(t, 3, {1, 10, 100, 2, 20, 200, 4, 40, 400, 8, 80, 800});
  t.SetMScaleType(3, stOrdinal);  // not numeric for the statistics
  t.SetIsEmpty(2, 4, true);
  double mean, var, lo, hi;
  // Numeric cells are column 1's four plus column 2's three, since (2,4) is empty; valid cells
  // also take the ordinal column's four, 7 + 4 = 11.
  EXPECT_EQ(t.CountNumCells(0, 0, 0, 0), 7);
  EXPECT_EQ(t.CountValidCells(0, 0, 0, 0), 11);
  // Rows 1 to 2 of column 1 hold 1 and 2, mean 1.5.
  EXPECT_EQ(t.MeanVarOfNumCells(1, 1, 1, 2, mean, var), 2);
  EXPECT_EQ(mean, 1.5);
  EXPECT_EQ(var, 0.5);  // the sample variance of two values, not a placeholder
  // A single value gives variance 0, not a division by zero.
  EXPECT_EQ(t.MeanVarOfNumCells(1, 1, 1, 1, mean, var), 1);
  EXPECT_EQ(var, 0);
  EXPECT_EQ(t.MeanVarOfNumCells(2, 0, 2, 0, mean, var), 3);
  EXPECT_NEAR(var, 700.0 / 3, 1e-12);  // 10, 20, 40: the empty 80 is left out
  // The ordinal 100 to 800 do not count, so the extremes are 1 and 40; the valid-cell version
  // below reaches 800.
  EXPECT_EQ(t.MinMaxOfNumCells(0, 0, 0, 0, lo, hi), 7);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 40);
  EXPECT_EQ(t.MinMaxOfValidCells(0, 0, 0, 0, lo, hi), 11);
  EXPECT_EQ(hi, 800);
  t.SetElem(1, 1, 3e300);
  EXPECT_EQ(t.MinMaxOfNumCells(1, 0, 1, 0, lo, hi), 4);
  EXPECT_EQ(hi, 3e300);  // true extremes beyond 1.7e38
  t.SetElem(1, 1, 1);
  // The ordinal column has no numeric cell, so the count is 0 and the low bound stays at
  // uc_MaxDouble.
  EXPECT_EQ(t.MinMaxOfNumCells(3, 0, 3, 0, lo, hi), 0);
  EXPECT_EQ(lo, static_cast<double>(QEL_univconst::uc_MaxDouble));
  int32_t n;
  double q1, q2, q3;
  // Column 1 holds 1, 2, 4, 8, and quartile p sits at rank p*(n+1), interpolated: rank 1.25 gives
  // 1.25, rank 2.5 gives 3 and rank 3.75 gives 4 + 0.75*4 = 7.
  ASSERT_TRUE(t.QuartilesOfNumCells(1, 0, 1, 0, q1, q2, q3, n));
  EXPECT_EQ(q1, 1.25);
  EXPECT_EQ(q2, 3);
  EXPECT_EQ(q3, 7);
  ASSERT_TRUE(t.QuartilesOfNumCells(1, 1, 1, 2, q1, q2, q3, n));
  EXPECT_EQ(q3, 2);  // rank 2.25 of two values: the largest
  // Percentiles outside 0..100 clamp to the largest (8) or smallest (1) value.
  EXPECT_EQ(t.PercentileOfNumCells(150, 1, 0, 1, 0, n), 8);
  EXPECT_EQ(t.PercentileOfNumCells(-5, 1, 0, 1, 0, n), 1);
  // The product 1*2*4*8 is 64, so the geometric mean of the four values is 64^(1/4).
  EXPECT_NEAR(t.GeometricMeanOfNumCells(1, 0, 1, 0, n), std::pow(64.0, 0.25), 1e-15);
  EXPECT_NEAR(t.HarmonicMeanOfNumCells(1, 0, 1, 0, n), 4 / (1 + 0.5 + 0.25 + 0.125), 1e-15);
  t.SetElem(1, 2, -2);
  // With a negative value, both the geometric and the harmonic mean throw EQELMatrixError.
  EXPECT_THROW(t.GeometricMeanOfNumCells(1, 0, 1, 0, n), QEL_qelbase::EQELMatrixError);
  EXPECT_THROW(t.HarmonicMeanOfNumCells(1, 0, 1, 0, n), QEL_qelbase::EQELMatrixError);
  // With bounds 0, 0 over all columns, the interval columns 1 and 2 give the highest level and the
  // ordinal column 3 the lowest.
  EXPECT_EQ(t.FindHighestMLevel(0, 0), stInterval);
  EXPECT_EQ(t.FindLowestMLevel(0, 0), stOrdinal);
}

TEST(DataTable, DichotomyAndAttributeLevels) {
  TDataTable t;
  Fill(t, 2, {0, 0, 1, 1, 1, 2, 0, 1});
  double v1, v2;
  // Column 1 holds only 0 and 1; column 2 holds 0, 1 and 2, so it is not dichotomous.
  EXPECT_TRUE(t.CheckDichotomousColumn(1, v1, v2));
  EXPECT_EQ(v1, 0);
  EXPECT_EQ(v2, 1);
  EXPECT_FALSE(t.CheckDichotomousColumn(2, v1, v2));
  t.Resize(3, 4);
  t.SetColAttrib(1, 1);
  t.SetColAttrib(2, 1);
  t.SetColAttrib(3, 2);
  // Distinct column attributes are 1 and 2; the rows all keep one default value.
  EXPECT_EQ(t.ColAttribLevels(), 2);
  EXPECT_EQ(t.RowAttribLevels(), 1);
}

// Covariance-type matrices against a long double reference over the rows
// where both cells are numbers.
TEST(DataTable, CovarianceModesAgreeWithReference) {
  TDataTable t;
  const int32_t rows = 9;
  std::vector<double> v;
  // A sine term plus a linear term, so no column is constant and no correlation is exactly ±1.
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= 4; ++c) v.push_back(std::sin(r * 1.7 + c * c) * 10 + c * r * 0.1);
  Fill(t, 4, v);
  // (3,2) and (4,5) are left out pairwise, only where their row meets the other column.
  t.SetIsEmpty(3, 2, true);
  t.SetCellState(4, 5, csNoNumber);
  t.SetCellState(4, 6, csMark1);  // marks do not exclude a cell
  // By the reference below: mode 0 gives raw cross products, 1 the covariance, 2 the correlation
  // and 3 its square; mode 4 gives squared differences, each sum divided by n-1 except the
  // correlations.
  for (int32_t mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    QEL_matrix::TMatrix cov;
    // The matrix covers columns 3..4, so table column i is matrix index i-2.
    cov.Resize(2, 2);
    ASSERT_TRUE(t.CalcCovar(&cov, 3, 4, 0, 0, mode));
    // The reference counts a cell only when its two lowest state bits are clear; emptiness and
    // csNoNumber set them, and csMark1 does not.
    auto ok = [&](int32_t c, int32_t r) { return (t.GetCellState(c, r) & 3) == 0; };
    // Means use every usable cell of the column, not just the rows it shares with the other
    // column.
    auto meanOf = [&](int32_t c) {
      long double s = 0;
      int n = 0;
      for (int32_t r = 1; r <= rows; ++r)
        if (ok(c, r)) s += t.GetElem(c, r), ++n;
      return s / n;
    };
    for (int32_t i = 3; i <= 4; ++i)
      for (int32_t j = 3; j <= 4; ++j) {
        long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, acc = 0;
        int n = 0;
        for (int32_t r = 1; r <= rows; ++r) {
          if (!ok(i, r) || !ok(j, r)) continue;
          const long double x = t.GetElem(i, r), y = t.GetElem(j, r);
          ++n;
          sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
          acc += mode == 0 ? x * y : mode == 1 ? (x - meanOf(i)) * (y - meanOf(j)) : (x - y) * (x - y);
        }
        long double want;
        if (mode == 2 || mode == 3) {
          // Pearson r from pairwise sums over the shared rows; the diagonal is fixed at 1.
          const long double rr = i == j ? 1 : (sxy - sx * sy / n) / std::sqrt((sxx - sx * sx / n) * (syy - sy * sy / n));
          want = mode == 2 ? rr : rr * rr;
          if (i == j) want = 1;
        } else {
          want = acc / (n - 1);
        }
        EXPECT_NEAR(cov.GetVal(i - 2, j - 2), static_cast<double>(want), 1e-12 * (1 + std::fabs(want)))
            << i << "," << j;
      }
  }
  QEL_matrix::TMatrix small;
  small.Resize(1, 2);
  // A matrix smaller than the 2 x 2 column range makes CalcCovar return false.
  EXPECT_FALSE(t.CalcCovar(&small, 3, 4, 0, 0, 1));
  // A pair with a single common row gives 0, never a division by zero.
  TDataTable one;
  Fill(one, 2, {1, 2, 3, 4});
  one.SetIsEmpty(1, 2, true);
  QEL_matrix::TMatrix cov;
  cov.Resize(2, 2);
  // Columns 1 and 2 share only row 1 once (1,2) is emptied, so n = 1 and the result is 0.
  ASSERT_TRUE(one.CalcCovar(&cov, 0, 0, 0, 0, 1));
  EXPECT_EQ(cov.GetVal(1, 2), 0);
  // Aborting through the feedback hook.
  QEL_qelbase::MathFeedBackProc = [](int32_t) { QEL_qelbase::AbortMathProc = true; };
  EXPECT_FALSE(t.CalcCovar(&cov, 1, 2, 0, 0, 0));
  QEL_qelbase::MathFeedBackProc = nullptr;
  QEL_qelbase::AbortMathProc = false;
}

TEST(DataTable, StructureOperationsMoveEverythingAlong) {
  TDataTable t;
  Fill(t, 2, {1, 2, 3, 4, 5, 6});
  t.SetRowName(2, "middle");
  t.SetRowAttrib(2, 7);
  t.SetIsEmpty(2, 2, true);
  EventLog log;
  log.Attach(t);
  // Inserting fires R then S; the new row 2 has a blank name, and the old row 2 moves to row 3
  // with its name, attribute and empty state.
  t.InsertRow(2);
  EXPECT_EQ(log.seen, "RS");
  EXPECT_EQ(t.NrOfRows(), 4);
  EXPECT_EQ(t.GetRowName(2), "");
  EXPECT_EQ(t.GetRowName(3), "middle");
  EXPECT_EQ(t.GetRowAttrib(3), 7);
  EXPECT_TRUE(t.GetIsEmpty(2, 3));
  // The old (1,3) value 5 moves down to row 4.
  EXPECT_EQ(t.GetElem(1, 4), 5);
  t.RemoveRow(2);
  EXPECT_EQ(t.GetRowName(2), "middle");
  EXPECT_EQ(t.GetElem(2, 3), 6);
  t.SetMScaleType(2, stRatio);
  // Columns shift right and keep their scale type, so the ratio column 2 becomes column 3.
  t.InsertColumn(1);
  EXPECT_EQ(t.NrOfColumns(), 3);
  EXPECT_EQ(t.GetMScaleType(3), stRatio);
  EXPECT_EQ(t.GetColName(1), "");
  EXPECT_EQ(t.GetElem(2, 3), 5);
  t.RemoveColumn(1);
  t.RemoveColumn(1);
  EXPECT_EQ(t.NrOfColumns(), 1);
  t.RemoveColumn(1);  // never below one column
  EXPECT_EQ(t.NrOfColumns(), 1);
  // The surviving column is the original column 2 (2, 4, 6), so row 3 holds 6.
  EXPECT_EQ(t.GetElem(1, 3), 6);
  log.seen.clear();
  // Resize gives R and SetColName gives N; ExchangeColumns then fires D, C, A, N and S.
  t.Resize(2, 3);
  t.SetColName(2, "b");
  t.ExchangeColumns(1, 2);
  EXPECT_EQ(t.GetColName(1), "b");
  EXPECT_EQ(t.GetElem(2, 3), 6);
  EXPECT_EQ(log.seen, "RNDCANS");
  // Rows reverse along with their states; the middle row of three stays in place, so the empty
  // cell stays at (2,2).
  t.MirrorRows();
  EXPECT_EQ(t.GetElem(2, 1), 6);
  EXPECT_TRUE(t.GetIsEmpty(2, 2));
}

TEST(DataTable, SortsCarryNamesAttributesAndStates) {
  TDataTable t;
  Fill(t, 2, {3, 30, 1, 10, 2, 20});
  for (int32_t r = 1; r <= 3; ++r) {
    t.SetRowName(r, "row" + std::to_string(r));
    t.SetRowAttrib(r, static_cast<uint8_t>(r));
  }
  t.SetCellState(2, 1, csMark1);
  int exchanges = 0;
  // Called on each row exchange the sort makes.
  t.OnSortExchange = [&](QEL_platform::TObject*, uint8_t, int32_t, int32_t, int32_t, int32_t) { ++exchanges; };
  // Sorting column 1 ascending with the last argument true carries names and attributes, so the
  // old row 1 (value 3, name "row1") ends at row 3.
  t.SortRows(1, true, 0, 0, 0, 0, true);
  EXPECT_GT(exchanges, 0);
  for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(t.GetElem(1, r), r);
  EXPECT_EQ(t.GetRowName(3), "row1");
  EXPECT_EQ(t.GetRowAttrib(3), 1);
  EXPECT_EQ(t.GetCellState(2, 3), csMark1);
  t.SortRows(2, false, 0, 0, 0, 0, false);  // names stay, states move
  // Descending by column 2 puts 30 first, and its csMark1 moves with it to row 1.
  EXPECT_EQ(t.GetElem(2, 1), 30);
  EXPECT_EQ(t.GetCellState(2, 1), csMark1);
  EXPECT_EQ(t.GetRowName(3), "row1");
  // Rows are reordered by name and their data goes along: "row1" sat at row 3 with value 1 and
  // moves to row 1.
  t.SortRowNames(true, 0, 0, 0, 0);
  EXPECT_EQ(t.GetRowName(1), "row1");
  EXPECT_EQ(t.GetElem(1, 1), 1);
  t.SetColAttrib(1, 9);
  // Column 1's attribute 9 sorts after the default, so column 1 and its data move to column 2.
  t.SortColAttributes(true, 0, 0, 0, 0);
  EXPECT_EQ(t.GetColAttrib(2), 9);
  EXPECT_EQ(t.GetElem(2, 1), 1);
  t.SetRowName(1, "b");
  t.SetRowName(2, "A");
  t.SetRowName(3, "a");
  // Among "b", "A" and "a", "b" ends last.
  t.SortRowNames(true, true, 0, 0, 0, 0);
  EXPECT_EQ(t.GetRowName(3), "b");
}

TEST(DataTable, SerializeStandardizeCopyAndChecksums) {
  TDataTable t;
  Fill(t, 2, {1, 4, 2, 5, 3, 9});
  t.SetColName(1, "x");
  t.SetColName(2, "y");
  t.SetIsImputed(2, 3, true);
  TDataTable copy;
  // Data, names, attributes and cell states are copied, so both checksums match.
  copy.CopyContentsFrom(&t);
  EXPECT_EQ(copy.CRCofNamesAndAttributes(), t.CRCofNamesAndAttributes());
  EXPECT_EQ(copy.CRCofCellStates(), t.CRCofCellStates());
  EXPECT_EQ(t.CRCofCellStates().size(), 64u);
  const std::string before = t.CRCofNamesAndAttributes();
  copy.SetColName(1, "z");
  EXPECT_NE(copy.CRCofNamesAndAttributes(), before);
  copy.SetColName(1, "x");
  // Putting the name back but changing a row attribute still changes the checksum, so attributes
  // are part of it.
  copy.SetRowAttrib(2, 1);
  EXPECT_NE(copy.CRCofNamesAndAttributes(), before);

  TDataTable s;
  s.CopyContentsFrom(&t);
  // Each cell becomes one row, column by column: 2 x 3 gives 6 rows, and row 4 is column 2, row 1;
  // column 1 reads "index:name" and rows keep the source row names.
  s.Serialize(true);
  EXPECT_EQ(s.NrOfColumns(), 2);
  EXPECT_EQ(s.NrOfRows(), 6);
  EXPECT_EQ(s.GetColName(2), "(data)");
  EXPECT_EQ(s.GetElemNominal(1, 4), "2:y");
  EXPECT_EQ(s.GetElem(2, 6), 9);
  EXPECT_TRUE(s.GetIsImputed(2, 6));
  EXPECT_EQ(s.GetRowName(5), "R-2");

  QEL_vector::TVector means, sds;
  ASSERT_TRUE(means.Resize(2));
  ASSERT_TRUE(sds.Resize(2));
  // Column 1 holds 1, 2, 3: mean 2, sample deviation 1, so the 3 becomes (3-2)/1 = 1.
  t.StandardizeNumCellColumns(&means, &sds);
  EXPECT_EQ(means.GetVal(1), 2);
  EXPECT_EQ(sds.GetVal(1), 1);
  EXPECT_EQ(t.GetElem(1, 3), 1);
  t.SetMScaleType(2, stOrdinal);
  // With an ordinal column present, row-wise standardizing and centering throw.
  EXPECT_THROW(t.StandardizeNumCellRows(nullptr, nullptr), EQELDataTableError);
  EXPECT_THROW(t.MeanCenterNumCellRows(nullptr), EQELDataTableError);
}

TEST(DataTable, ExternalMatrixIsUsedNotOwned) {
  QEL_matrix::TMatrix m;
  m.Resize(3, 2);
  m.SetVal(3, 2, 7);
  {
    // The inner scope ends the table's life while m lives on.
    TDataTable t;
    EventLog log;
    log.Attach(t);
    // The table takes the matrix's 3 x 2 size and values, firing R, D, S, N, A, C.
    t.AssignAnotherDataMatrix(&m);
    EXPECT_EQ(t.NrOfColumns(), 3);
    EXPECT_EQ(t.GetElem(3, 2), 7);
    EXPECT_EQ(log.seen, "RDSNAC");
    log.seen.clear();
    m.SetVal(1, 1, 2);  // the matrix's changes reach the table
    EXPECT_EQ(log.seen, "D");
  }
  m.SetVal(1, 1, 3);  // still alive and no longer connected
  EXPECT_EQ(m.GetVal(1, 1), 3);
}

}  // namespace
}  // namespace QEL_datatable
