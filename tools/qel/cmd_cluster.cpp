// qel cluster: agglomerative clustering of the objects (rows) of a data
// table, printing one merge per line, TAB-separated:
//   step  id1  id2  new id  height  size
// (objects are 1..n, the cluster made at step k is n + k). --png draws the
// dendrogram: objects along the bottom in dendrogram order, merges at their
// heights.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include <qel/math/multivar/cluster.h>
#include <qel/platform/graphics/graphics.h>
#include "command.h"
#include <qel/platform/system/system.h>
#include <qel/platform/textfile/textfile_numbers.h>
#include "multivar_input.h"

namespace qel_tool {

namespace {

// Links a --method name to the library's clustering rule.
struct Method {
  const char* name;
  QEL_math2::TClusterMethod method;
};
// The first entry, single linkage, is the default method.
constexpr Method kMethods[] = {{"single", QEL_math2::cmSingleLink},  {"complete", QEL_math2::cmCompleteLink},
                               {"ward", QEL_math2::cmWard},          {"average", QEL_math2::cmAvgLink},
                               {"flexible", QEL_math2::cmFlexLink},  {"upgma", QEL_math2::cmUpgma}};

struct Distance {
  const char* name;
  QEL_matrix::TDistMode mode;
};
// The order matters: RunCluster picks entry 1 (sqeuclid) as the default for Ward and entry 0
// (euclid) for every other method.
constexpr Distance kDistances[] = {
    {"euclid", QEL_matrix::dmEuclid}, {"sqeuclid", QEL_matrix::dmEuclidSqr}, {"manhattan", QEL_matrix::dmManhattan}};

// Squared distances are drawn on the scale of their square roots, where the
// low merges stay visible and Ward's heights read as distances.
void DrawDendrogram(const QEL_matrix::TIntMatrix& merges, const QEL_vector::TVector& heights,
                    const QEL_vector::TVector& pos, int32_t n, bool squared, const std::string& title,
                    const std::string& out) {
  // The width grows by 16 px per object and is clamped. For example, n = 10 gives 240, which is
  // clamped up to 480, and n = 200 gives 3280, which is clamped down to 2400.
  const int32_t width = std::clamp(16 * n + 80, 480, 2400), height = 520;
  const int32_t left = 50, right = width - 20, top = 40, bottom = height - 40;
  QEL_platform::TBitmap bmp(width, height);
  QEL_platform::TCanvas& c = bmp.Canvas();
  // Negative heights are clamped to zero before the square root.
  auto scaled = [&](int32_t k) { return squared ? std::sqrt(std::max(heights.GetVal(k), 0.0)) : heights.GetVal(k); };
  double hmax = 0;
  for (int32_t k = 1; k <= n - 1; ++k) hmax = std::max(hmax, scaled(k));
  // When every merge is at height zero, hmax becomes 1 so that Y does not divide by zero.
  if (!(hmax > 0)) hmax = 1;
  // Places dendrogram position p in the middle of its slot. With n = 10 and width 480 (right =
  // 460), p = 1 maps to 50 + 0.05 * 410 = 70.5, which rounds to 71.
  auto X = [&](double p) { return static_cast<int32_t>(std::lround(left + (p - 0.5) / n * (right - left))); };
  auto Y = [&](double h) { return static_cast<int32_t>(std::lround(bottom - std::max(h, 0.0) / hmax * (bottom - top))); };
  // Indices 1..n are the objects at height 0, and n+1..2n-1 are the clusters made at steps 1..n-1.
  // Index 0 is unused.
  std::vector<double> h(2 * n, 0.0);  // height of every object and cluster
  for (int32_t k = 1; k <= n - 1; ++k) h[n + k] = scaled(k);
  c.Pen().SetColor(QEL_platform::clNavy);
  // Each merge draws a bracket: a leg up from child a to the merge height, across to child b, and
  // down to b's own height. pos is read for cluster ids above n as well as for objects.
  for (int32_t k = 1; k <= n - 1; ++k) {
    const int32_t a = merges.GetVal(1, k), b = merges.GetVal(2, k);
    const int32_t y = Y(h[n + k]);
    c.MoveTo(X(pos.GetVal(a)), Y(h[a]));
    c.LineTo(X(pos.GetVal(a)), y);
    c.LineTo(X(pos.GetVal(b)), y);
    // The leg ends one pixel lower because the end point of a line is not drawn; this way the leg
    // still reaches child b's level.
    c.LineTo(X(pos.GetVal(b)), Y(h[b]) + 1);
  }
  c.Pen().SetColor(QEL_platform::clBlack);
  c.MoveTo(left - 5, bottom);
  c.LineTo(right, bottom);
  c.MoveTo(left - 5, bottom);
  c.LineTo(left - 5, top - 1);
  c.Font().SetSize(9);
  c.TextOut(left, 8, title);
  // The top of the axis is labelled with hmax, cut to at most seven characters.
  c.TextOut(4, top - 6, QEL_platform::ShortestStr(hmax).substr(0, 7));
  c.TextOut(4, bottom - 6, "0");
  // Object labels are drawn only for up to 100 objects.
  if (n <= 100) {
    for (int32_t i = 1; i <= n; ++i) {
      const std::string label = std::to_string(i);
      // Odd-numbered labels sit 12 px lower than even ones, so neighbouring labels do not overlap.
      c.TextOut(X(pos.GetVal(i)) - c.TextWidth(label) / 2, bottom + 4 + (i % 2) * 12, label);
    }
  }
  QEL_platform::SavePNGToFile(bmp, out);
}

int RunCluster(const Args& args) {
  const Method* method = &kMethods[0];
  const Distance* distance = nullptr;
  // The flexible-linkage parameter is always passed to the clustering, and --flex can change it.
  double flex = 0.625;
  std::string file, png;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value but comes last fails the tests below and is reported as an
    // unknown option or missing value.
    const bool hasValue = i + 1 < args.size();
    if (a == "--method" && hasValue) {
      const std::string& v = args[++i];
      method = nullptr;
      for (const Method& m : kMethods)
        if (v == m.name) method = &m;
      // The method name is matched against the table; a name that is not found is a usage error.
      if (method == nullptr) return UsageError("cluster: unknown method '" + v + "'");
    } else if (a == "--distance" && hasValue) {
      const std::string& v = args[++i];
      distance = nullptr;
      for (const Distance& d : kDistances)
        if (v == d.name) distance = &d;
      if (distance == nullptr) return UsageError("cluster: unknown distance '" + v + "'");
    } else if (a == "--flex" && hasValue) {
      if (!QEL_platform::ParseRealToken(args[++i], flex)) return UsageError("cluster: --flex needs a number");
    } else if (a == "--png" && hasValue) {
      png = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("cluster: unknown option or missing value '" + a + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return UsageError("cluster takes one FILE");
    }
  }
  if (file.empty()) return UsageError("cluster needs a FILE");
  // Ward's rule is built for squared Euclidean distances.
  if (distance == nullptr) distance = method->method == QEL_math2::cmWard ? &kDistances[1] : &kDistances[0];
  DataTable t;
  std::string error;
  if (!ReadDataTable(file, t, error)) return Fail(error);
  const int32_t n = t.data->NrOfRows();
  if (n < 2) return Fail("clustering needs at least two objects");
  // The limit keeps the pairwise distance matrix, which grows as n squared, within memory.
  if (n > 20000) return Fail("too many objects for a distance matrix in memory (" + std::to_string(n) + ")");
  QEL_matrix::TIntMatrix merges;
  QEL_vector::TVector heights, pos;
  // Any nonzero return is treated as an aborted clustering.
  if (QEL_math2::AgglomClustering(nullptr, *t.data, distance->mode, method->method, flex, merges, heights, pos) != 0)
    return Fail("clustering was aborted");
  // Each object counts as size 1. For n = 3, if step 1 merges 1 and 2 into 4 (size 2) and step 2
  // merges 3 and 4 into 5, then 5 has size 3.
  std::vector<int32_t> size(2 * n, 1);
  for (int32_t k = 1; k <= n - 1; ++k) {
    const int32_t a = merges.GetVal(1, k), b = merges.GetVal(2, k);
    size[n + k] = size[a] + size[b];
    // Heights are printed unchanged; only the picture takes the square root for sqeuclid.
    std::cout << k << "\t" << a << "\t" << b << "\t" << n + k << "\t" << QEL_platform::ShortestStr(heights.GetVal(k)) << "\t"
              << size[n + k] << "\n";
  }
  if (!png.empty()) {
    try {
      const bool squared = distance->mode == QEL_matrix::dmEuclidSqr;
      DrawDendrogram(merges, heights, pos, n, squared,
                     std::string(QEL_math2::ClusterMethodID[method->method]) + ", " + distance->name + " distance, " +
                         std::to_string(n) + " objects" + (squared ? " (square root of the height)" : ""),
                     png);
    } catch (const QEL_platform::Exception& e) {
      // Drawing or saving errors are reported with the PNG name after the merge list has already
      // been printed.
      return Fail(png + ": " + e.Message());
    }
  }
  return 0;
}

const CommandRegistrar cluster_command(
    {"cluster", "cluster [--method M] [--distance D] [--png OUT.png] FILE",
     "merge list of hierarchical clustering; M single|complete|ward|average|flexible|upgma, D euclid|sqeuclid|"
     "manhattan, --flex F for flexible",
     RunCluster});

}  // namespace

}  // namespace qel_tool
