// Structure drawing: 1,000 structures, the fitting records of three public
// SD files repeated in order, each drawn with heteroatom labels into a
// cleared 300 x 300 bitmap. The peer is RDKit's MolDraw2DCairo drawing the
// same records at the same size (scripts/bench-chemgrph-rdkit.py, run in the
// same program); it antialiases and writes a PNG, so it does more per
// picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <qel/chem/chemgrph/chemgrph.h>
#include <qel/chem/cstruct/ctab_testing.h>
#include "best_times.h"

namespace {

using namespace QEL_ChemGrph;
using namespace QEL_platform;

constexpr int kStructures = 1000;
const char* const kSdFiles[] = {"/usr/share/RDKit/Data/NCI/first_200.props.sdf",
                                "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
                                "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"};

std::vector<std::unique_ptr<QEL_cstruct::TCTab>>& Records() {
  static std::vector<std::unique_ptr<QEL_cstruct::TCTab>> r = [] {
    std::vector<std::unique_ptr<QEL_cstruct::TCTab>> out;
    for (const char* f : kSdFiles)
      for (auto& rec : QEL_cstruct::ctabtest::ReadSdAtomsAndBonds(f))
        if (rec.Fits) out.push_back(std::move(rec.Tab));
    return out;
  }();
  return r;
}

void BM_DrawStructures_qel(benchmark::State& state) {
  auto& recs = Records();
  TChemGraph g;
  g.SetSuppressPaint(true);
  TBitmap b(300, 300);
  for (auto _ : state) {
    for (int i = 0; i < kStructures && !recs.empty(); ++i) {
      g.Structure().CopyFrom(*recs[size_t(i) % recs.size()]);
      b.Canvas().Brush().SetColor(clWhite);
      b.Canvas().Brush().SetStyle(bsSolid);
      b.Canvas().FillRect(Rect(0, 0, 300, 300));
      g.ShowMoleculeInABox(b.Canvas(), dmHeteroOnly, 0, 0, 300, 300, 30);
    }
    benchmark::DoNotOptimize(b.Pixel(150, 150));
  }
}

BENCHMARK(BM_DrawStructures_qel)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TBestTimes best(TBestTimes::kWallTime);
  benchmark::RunSpecifiedBenchmarks(&best);
  double peerSeconds = -1;
  const std::string cmd = "/usr/bin/python3 " + std::string(QEL_SOURCE_DIR) + "/scripts/bench-chemgrph-rdkit.py " +
                          std::to_string(kStructures);
  if (FILE* p = popen(cmd.c_str(), "r")) {
    if (std::fscanf(p, "%lf", &peerSeconds) != 1) peerSeconds = -1;
    pclose(p);
  }
  const double ours = best["BM_DrawStructures_qel"];
  std::printf("\ndrawing %d structures into 300 x 300 bitmaps, best wall time:\n", kStructures);
  if (peerSeconds < 0)
    std::printf("  qel %.1f ms; RDKit not timed (python3-rdkit missing?)\n", ours);
  else
    std::printf("  qel %.1f ms, RDKit %.1f ms, ratio %.3f\n", ours, peerSeconds * 1e3, ours / (peerSeconds * 1e3));
  benchmark::Shutdown();
  return 0;
}
