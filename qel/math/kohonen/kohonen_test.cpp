// The self-organising map: schedule, training, mapping and the stored form.
#include <qel/math/kohonen/kohonen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include <qel/math/matrix/matrix_testing.h>
#include <qel/platform/streams/streams.h>
#include <qel/platform/system/system.h>
#include <qel/platform/streams/atomicfile_testing.h>

namespace {

using QEL_kohonen::TKohonen;

// A fresh map holds random weights, each (r - 0.5) * 0.2 and so within 0.1 of 0. Sizes of 0 or
// below are ignored. After SetSizeX(4) and SetNumInsens(3) all 4 x 1 x 3 weights are 0, while (5,
// 1) lies outside the grid and reads as 0.
TEST(TKohonen, DefaultsAndSetters) {
  TKohonen k;
  EXPECT_EQ(k.SizeX(), 1);
  EXPECT_EQ(k.SizeY(), 1);
  EXPECT_EQ(k.NrOfInSens(), 1);
  EXPECT_EQ(k.InitialNeighbors, 2);
  EXPECT_EQ(k.InitialAlpha, 1.0);
  EXPECT_EQ(k.NrOfTrnSteps, 200);
  EXPECT_FALSE(k.Cyclic);
  EXPECT_LT(std::fabs(k.GetRawWeight(1, 1, 1)), 0.1);
  k.SetSizeX(0);
  k.SetSizeY(-3);
  EXPECT_EQ(k.SizeX(), 1);
  EXPECT_EQ(k.SizeY(), 1);
  k.SetSizeX(4);
  k.SetNumInsens(3);
  EXPECT_EQ(k.DataMat().NrOfColumns(), 3);
  EXPECT_EQ(k.GetRawWeight(4, 1, 3), 0);  // new weights are 0
  EXPECT_EQ(k.GetRawWeight(5, 1, 1), 0);  // outside
}

// With T = 200 and InitialNeighbors 2, R(s) = round(f^2 + 1). Step 58 gives f = 142/200, f^2 =
// 0.5041, R = round(1.5041) = 2; step 59 gives f = 141/200, f^2 = 0.497025, R = 1. Step 100 gives
// f = 0.5, so the rate is 0.25 * 1.0.
TEST(TKohonen, ScheduleOfRadiusAndRate) {
  TKohonen k;
  EXPECT_EQ(k.NeighborhoodRadius(1), 2);    // f^2 = 0.990
  EXPECT_EQ(k.NeighborhoodRadius(58), 2);   // f^2 = 0.5041
  EXPECT_EQ(k.NeighborhoodRadius(59), 1);   // f^2 = 0.497
  EXPECT_EQ(k.NeighborhoodRadius(199), 1);
  EXPECT_DOUBLE_EQ(k.LearningRate(100), 0.25);
  int32_t rx, ry;
  k.SetSizeX(4);
  k.SetSizeY(4);
  k.Cyclic = true;
  // On a cyclic 4 x 4 grid the half-width must stay below half of 4, so a radius of 3 shrinks to 1
  // in both directions.
  k.WindowRadii(3, rx, ry);
  EXPECT_EQ(rx, 1);
  EXPECT_EQ(ry, 1);
  k.WindowRadii(2, rx, ry);  // half the grid already reaches round
  EXPECT_EQ(rx, 1);
  k.SetSizeY(7);
  // Seven rows allow a half-width of 2, since 2 is less than 3.5, so the radius passes unchanged;
  // a single column leaves no room at all and gives 0.
  k.WindowRadii(2, rx, ry);
  EXPECT_EQ(ry, 2);
  k.SetSizeX(1);
  k.WindowRadii(3, rx, ry);
  EXPECT_EQ(rx, 0);
  // Without wrapping a window reaches at most across the map: a huge radius
  // costs no more than one that covers it.
  k.Cyclic = false;
  k.WindowRadii(3, rx, ry);
  EXPECT_EQ(rx, 0);
  EXPECT_EQ(ry, 3);
  // Without wrapping the half-width is capped at the side length less one, so seven rows give 6
  // even for the largest int32_t.
  k.WindowRadii(2147483647, rx, ry);
  EXPECT_EQ(ry, 6);
}

// With one neuron and one object the winner's factor is alpha, so each step leaves 1 - alpha of
// the gap: 0.009975 after step 1, 0.0199 after step 2, 0.029775 after step 3. The product of these
// falls far below 1e-9 within seven steps.
TEST(TKohonen, OneNeuronConvergesToItsObject) {
  TKohonen k;
  auto d = QEL_matrix::test::Mat({{3, -2}});
  k.SetDataMat(*d);
  k.Trainit();
  EXPECT_NEAR(k.GetWeight(1, 1, 1), 3, 1e-9);
  EXPECT_NEAR(k.GetWeight(1, 1, 2), -2, 1e-9);
}

// Four tight groups of ten objects sit at the corners of a 100 x 50 rectangle. RandSeed fixes the
// random start, so the outcome does not vary between runs.
TEST(TKohonen, TrainedMapFindsItsObjects) {
  QEL_platform::RandSeed = 11;
  std::mt19937 rng(2);
  std::normal_distribution<double> g(0, 0.3);
  QEL_matrix::test::TRows rows;
  const double centres[4][2] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
  for (int i = 0; i < 40; ++i) rows.push_back({centres[i % 4][0] + g(rng), centres[i % 4][1] + g(rng)});
  auto d = QEL_matrix::test::Mat(rows);
  for (bool cyclic : {false, true}) {
    SCOPED_TRACE(cyclic);
    TKohonen k;
    // On a torus the window always covers 3 x 3 neurons: the grid must be
    // large enough for four groups to keep neurons of their own.
    k.SetSizeX(8);
    k.SetSizeY(8);
    k.Cyclic = cyclic;
    k.NrOfTrnSteps = 60;
    k.SetDataMat(*d);
    k.StandardizeData();
    // Half of the objects lie near 0 and half near 100 in the first column, so its mean is close
    // to 50.
    EXPECT_NEAR(k.Mean(1), 50, 1);
    int feedbacks = 0, last = -1;
    k.OnFeedback = [&](QEL_platform::TObject*, int32_t p) {
      ++feedbacks;
      last = p;
    };
    k.Trainit();
    // Training stops on reaching step 60, so steps 1 to 59 each report once, the last with
    // round(100 * 59 / 60) = round(98.33) = 98.
    EXPECT_EQ(feedbacks, 59);
    EXPECT_EQ(last, 98);
    for (int c = 0; c < 4; ++c) {
      QEL_vector::TVector in;
      EXPECT_TRUE(in.Resize(2));
      in.SetVal(1, centres[c][0]);
      in.SetVal(2, centres[c][1]);
      int32_t x = 0, y = 0;
      double dist = -1;
      // ApplyIt takes the centre in the data's own units. The winner's weight, read back through
      // GetWeight, must lie within 5 of it, and the distance in the standardised scale must stay
      // below 0.05.
      k.ApplyIt(in, x, y, dist);
      ASSERT_GE(x, 1);
      EXPECT_NEAR(k.GetWeight(x, y, 1), centres[c][0], 5);
      EXPECT_NEAR(k.GetWeight(x, y, 2), centres[c][1], 5);
      EXPECT_LT(dist, 0.05);
    }
  }
}

TEST(TKohonen, WinnerIsTheFirstOfEqualsAndNeverANaNBesideANumber) {
  TKohonen k;
  k.SetSizeX(3);
  k.SetSizeY(3);
  for (int32_t x = 1; x <= 3; ++x)
    for (int32_t y = 1; y <= 3; ++y) k.SetRawWeight(x, y, 1, 10);
  // (2, 1) and (1, 2) equally near 0; columns are scanned first, so (1, 2).
  k.SetRawWeight(2, 1, 1, 1);
  k.SetRawWeight(1, 2, 1, -1);
  int32_t X = 0, Y = 0;
  double dist = 0;
  k.ApplyIt(QEL_vector::TVector{0.0}, X, Y, dist);
  EXPECT_EQ((std::array<int32_t, 2>{X, Y}), (std::array<int32_t, 2>{1, 2}));
  // Dist is the squared distance, (-1 - 0)^2 = 1.
  EXPECT_EQ(dist, 1);
  // A neuron whose distance is NaN, scanned first, does not win.
  k.SetRawWeight(1, 1, 1, std::nan(""));
  k.ApplyIt(QEL_vector::TVector{0.0}, X, Y, dist);
  EXPECT_EQ((std::array<int32_t, 2>{X, Y}), (std::array<int32_t, 2>{1, 2}));
  EXPECT_EQ(dist, 1);
  // No distance is a number: the first neuron, with a NaN distance.
  X = Y = 0;
  // A NaN input makes all nine distances NaN. X and Y are set to 0 beforehand so the check shows
  // that (1, 1) is written rather than left over.
  k.ApplyIt(QEL_vector::TVector{std::nan("")}, X, Y, dist);
  EXPECT_EQ((std::array<int32_t, 2>{X, Y}), (std::array<int32_t, 2>{1, 1}));
  EXPECT_TRUE(std::isnan(dist));
}

// InitialNeighbors 1 gives R(s) = round(f^2 * 0 + 1) = 1 at every step, so the half-widths are 1
// on this 5 x 4 grid with or without wrapping.
TEST(TKohonen, TrainingMovesTheWindowAroundTheWinnerAndWrapsOnlyWhenCyclic) {
  // 5 x 4 neurons of one input far from the training value 0, except a
  // winner at a corner; one training step shows which neurons move.
  struct Case {
    bool cyclic;
    int32_t wx, wy;
  } cases[] = {{false, 1, 1}, {true, 1, 1}, {false, 5, 4}, {true, 5, 4}};
  for (const Case& c : cases) {
    TKohonen k;
    k.SetSizeX(5);
    k.SetSizeY(4);
    k.Cyclic = c.cyclic;
    k.InitialNeighbors = 1;
    k.SetDataMat(QEL_matrix::TMatrix{{0.0}});
    // With T = 2, Trainit stops on reaching step 2, so only step 1 runs.
    k.NrOfTrnSteps = 2;
    k.Trainit();  // step 1 only, on random weights
    for (int32_t x = 1; x <= 5; ++x)
      for (int32_t y = 1; y <= 4; ++y) k.SetRawWeight(x, y, 1, 10);
    k.SetRawWeight(c.wx, c.wy, 1, 0.5);
    // Raising T to 3 lets ContinueTraining run exactly step 2, with f = 1/3 and alpha = 1/9. The
    // winner moves from 0.5 to 0.5 - 0.5/9. A neighbour at 10 moves by (1/9)/(sqrt(100 - 0.25) +
    // 1), about 0.0101 of its gap, to about 9.899. Every neuron outside the window stays exactly
    // 10.
    k.NrOfTrnSteps = 3;
    k.ContinueTraining();  // step 2
    int32_t rx = 0, ry = 0;
    k.WindowRadii(k.NeighborhoodRadius(2), rx, ry);
    ASSERT_GE(rx, 1);
    ASSERT_GE(ry, 1);
    // This is the grid distance along a side of n neurons. On a torus it takes the shorter way
    // round, so from 1 to 5 on five columns it is min(4, 1) = 1.
    auto apart = [&](int32_t a, int32_t b, int32_t n) {
      const int32_t d = std::abs(a - b);
      return c.cyclic ? std::min(d, n - d) : d;
    };
    for (int32_t x = 1; x <= 5; ++x)
      for (int32_t y = 1; y <= 4; ++y) {
        const bool near = apart(x, c.wx, 5) <= rx && apart(y, c.wy, 4) <= ry;
        const double w = k.GetRawWeight(x, y, 1);
        if (x == c.wx && y == c.wy) EXPECT_LT(w, 0.5);
        else EXPECT_EQ(w < 10, near) << "cyclic " << c.cyclic << " winner " << c.wx << "," << c.wy << " at " << x << "," << y;
      }
  }
}

// Two objects over 50 steps. The callback aborts when it sees step 10, and the flag, tested once
// per step, ends training with CurrentStep 11; ContinueTraining resumes from there up to 50.
TEST(TKohonen, AbortAndContinue) {
  TKohonen k;
  auto d = QEL_matrix::test::Mat({{1}, {2}});
  k.SetDataMat(*d);
  k.NrOfTrnSteps = 50;
  k.OnFeedback = [&](QEL_platform::TObject*, int32_t) {
    if (k.CurrentStep() == 10) k.AbortTraining();
  };
  k.Trainit();
  EXPECT_EQ(k.CurrentStep(), 11);
  k.OnFeedback = nullptr;
  k.ContinueTraining();
  EXPECT_EQ(k.CurrentStep(), 50);
  k.NrOfTrnSteps = 0;  // no step and no division by zero
  k.ContinueTraining();
  EXPECT_EQ(k.CurrentStep(), 50);
}

// ---- stored form ------------------------------------------------------------------

std::unique_ptr<TKohonen> Sample() {
  // Builds a trained, standardised, cyclic 3 x 2 map of two inputs whose values are chosen to
  // stress exact storage.
  auto k = std::make_unique<TKohonen>();
  k->SetSizeX(3);
  k->SetSizeY(2);
  auto d = QEL_matrix::test::Mat({{1, 10}, {2, 30}, {4, 20}});
  k->SetDataMat(*d);
  k->StandardizeData();
  k->NrOfTrnSteps = 7;
  k->InitialNeighbors = 3;
  // 0.1 + 0.2 differs from 0.3 as a double and needs 17 significant digits to read back exactly.
  k->InitialAlpha = 0.1 + 0.2;
  k->Cyclic = true;
  // The comment holds CR, LF and tab, the markup bytes <, > and &, backslashes, and text shaped
  // like an escape, all of which must come back unchanged.
  k->Comment = "line 1\r\nline <2> & \\#41 \\\\ end\t";
  // Trainit runs steps 1 to 6 and leaves CurrentStep at 7.
  k->Trainit();
  // A subnormal negative weight tests the shortest number text near the bottom of the double
  // range.
  k->SetRawWeight(2, 2, 1, -1e-310);
  return k;
}

// Returns the whole stored form, header included, as the bytes the memory stream holds.
std::string Stored(const TKohonen& k, const std::string& id) {
  QEL_platform::TMemoryStream s;
  k.WriteToXMLStream(s, true, id);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Fills a memory stream with the text and rewinds it to 0, so the reader starts at the beginning.
bool Read(TKohonen& k, const std::string& text, const std::string& id) {
  QEL_platform::TMemoryStream s;
  s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  s.SetPosition(0);
  return k.ReadFromXMLStream(s, id);
}

TEST(TKohonenXML, AFailedSaveLosesNothing) {
  auto k = Sample();
  QEL_platform::testing::ExpectFailedWritesLoseNothing(
      [&](const std::string& name) { return k->SaveAsXMLFile(name, "map1"); });
}

TEST(TKohonenXML, RoundTripsExactly) {
  auto k = Sample();
  const std::string text = Stored(*k, "map1");
  EXPECT_NE(text.find("<kohonen sig=\"QELKitset\""), std::string::npos);
  TKohonen r;
  ASSERT_TRUE(Read(r, text, "map1"));
  // Writing the read map again must give the same bytes, which checks every element, weight and
  // scale at once.
  EXPECT_EQ(Stored(r, "map1"), text);
  EXPECT_EQ(r.Comment, k->Comment);
  EXPECT_EQ(r.SizeX(), 3);
  EXPECT_EQ(r.NrOfInSens(), 2);
  // The stored current step is where training stopped, T = 7.
  EXPECT_EQ(r.CurrentStep(), 7);
  EXPECT_EQ(r.InitialAlpha, 0.1 + 0.2);
  EXPECT_TRUE(r.Cyclic);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int i = 1; i <= 2; ++i) EXPECT_EQ(r.GetWeight(x, y, i), k->GetWeight(x, y, i));
  // Through a file, picking the second of two maps.
  const std::string file = testing::TempDir() + "kohonen_test.xml";
  {
    // The first map is written with the header line and the second without, so both share one file
    // and reading by identifier must skip the first.
    QEL_platform::TTextFile f(file);
    f.Rewrite();
    TKohonen other;
    other.WriteToOpenXMLFile(f, true, "first");
    k->WriteToOpenXMLFile(f, false, "second");
    f.Close();
  }
  TKohonen fromFile;
  ASSERT_TRUE(fromFile.LoadFromXMLFile(file, "second"));
  EXPECT_EQ(Stored(fromFile, "map1"), text);
  QEL_platform::TTextFile f(file);
  f.Reset();
  TKohonen fromText;
  ASSERT_TRUE(fromText.ReadFromOpenXMLFile(f, "second"));
  f.Close();
  EXPECT_EQ(Stored(fromText, "map1"), text);
  // An identifier that is not in the file, or a file that does not exist, reads as false.
  EXPECT_FALSE(fromText.LoadFromXMLFile(file, "third"));
  EXPECT_FALSE(fromText.LoadFromXMLFile(file + ".missing", ""));
  std::remove(file.c_str());
}

// Replaces the first occurrence only. The expectation makes a bad case fail loudly when its
// pattern is absent, instead of quietly testing the good text.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(TKohonenXML, BadMapsLeaveTheMapUnchanged) {
  auto k = Sample();
  const std::string good = Stored(*k, "m");
  const std::string cell = good.substr(good.find("<cell x=1 y=1>"));
  const std::string firstCell = cell.substr(0, cell.find('\n') + 1);
  // Each text differs from a readable map in one respect: wrong or missing sizes, a cell repeated,
  // outside the grid or without y, an extra weight, an ill-formed number or boolean, a repeated
  // sensor or element, an unknown tag, no closing tag, or the text cut in half.
  const std::string bad[] = {
      Replace(good, "<sizex>3</sizex>", "<sizex>4</sizex>"),       // cells missing
      Replace(good, "<sizex>3</sizex>", "<sizex>0</sizex>"),
      Replace(good, "<sizex>3</sizex>", "<sizex>x</sizex>"),
      Replace(good, "<sizex>3</sizex>", ""),
      Replace(good, "<cell x=2 y=1>", "<cell x=1 y=1>"),           // one neuron twice
      Replace(good, "<cell x=2 y=1>", "<cell x=4 y=1>"),
      Replace(good, "<cell x=2 y=1>", "<cell x=2>"),
      Replace(good, "</cell>", " 5</cell>"),                      // a weight too many
      Replace(good, "<maxalpha>", "<maxalpha>z"),
      Replace(good, "<cyclic>TRUE", "<cyclic>maybe"),
      Replace(good, "<meanstddev sensor=2>", "<meanstddev sensor=1>"),
      Replace(good, "<curstep>", "<curstep>1<curstep>"),
      Replace(good, "</kohonen>", ""),                             // truncated
      Replace(good, "<sizey>", "<unknown>1</unknown><sizey>"),
      Replace(good, "<nrinsens>2", "<nrinsens>2</nrinsens><nrinsens>2"),
      good.substr(0, good.size() / 2),
  };
  int n = 0;
  for (const std::string& text : bad) {
    SCOPED_TRACE(n++);
    // The target starts unlike the stored map (5 columns, a comment, weight 42 at (5, 1)), so any
    // partial take would show. The stream must also return to position 0.
    TKohonen r;
    r.SetSizeX(5);
    r.Comment = "kept";
    r.SetRawWeight(5, 1, 1, 42);
    QEL_platform::TMemoryStream s;
    s.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    s.SetPosition(0);
    EXPECT_FALSE(r.ReadFromXMLStream(s, "m"));
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(r.SizeX(), 5);
    EXPECT_EQ(r.Comment, "kept");
    EXPECT_EQ(r.GetRawWeight(5, 1, 1), 42);
  }
  // Without stored scales the map reads with zeros.
  std::string noScales = good;
  // Removes every scale line, each written as its own line starting with two blanks. The map is
  // still complete without them and reads with means and deviations of 0.
  while (noScales.find("<meanstddev") != std::string::npos) {
    const size_t a = noScales.find("  <meanstddev");
    noScales.erase(a, noScales.find('\n', a) - a + 1);
  }
  TKohonen r;
  // An empty identifier takes the first map in the text.
  ASSERT_TRUE(Read(r, noScales, ""));
  EXPECT_EQ(r.StdDev(1), 0);
  EXPECT_EQ(firstCell.empty(), false);
}

}  // namespace
