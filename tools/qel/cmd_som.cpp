// qel som: trains a self-organising (Kohonen) map on a data table and
// saves it in its stored form, or maps the rows of a table onto a saved map.
//
//   som train [--size XxY] [--steps N] [--radius R] [--alpha A] [--cyclic]
//             [--seed S] [--id ID] FILE OUT.xml
//   som map [--id ID] MAP.xml FILE
//
// Training standardises the columns first (the map keeps their means and
// standard deviations), so variables of any unit weigh alike. Mapping
// prints one line per row, TAB-separated: row, x, y, squared distance in the
// standardised units.
#include <iostream>
#include <string>

#include <qel/math/kohonen/kohonen.h>
#include <qel/platform/system/system.h>
#include "command.h"
#include "options.h"
#include "multivar_input.h"

namespace qel_tool {

namespace {

const TOptionTable kOptions = {
    {"--size", TValueKind::Size, 1, 1000000, "map size XxY (default 8x8; at most 1000000 neurons)"},
    {"--steps", TValueKind::Int, 1, 2147483647, "training steps"},
    // Any radius is accepted; training clamps it to the map.
    {"--radius", TValueKind::Int, 1, 2147483647, "initial neighbourhood radius"},
    {"--alpha", TValueKind::Real, 1e-300, 1e300, "initial learning rate"},
    {"--cyclic", TValueKind::Flag, 0, 0, "the map wraps around at its edges"},
    {"--seed", TValueKind::Int, -9.2e18, 9.2e18, "seed of the random generator"},
    {"--id", TValueKind::Text, 0, 0, "identifier of the map in its file"},
};

int Train(const Args& args) {
  QEL_kohonen::TKohonen map;
  int32_t sx = 8, sy = 8;
  const TOptions o(kOptions, Args(args.begin() + 1, args.end()));
  o.Size("--size", sx, sy);
  map.NrOfTrnSteps = static_cast<int32_t>(o.Int("--steps", map.NrOfTrnSteps));
  map.InitialNeighbors = static_cast<int32_t>(o.Int("--radius", map.InitialNeighbors));
  map.InitialAlpha = o.Real("--alpha", map.InitialAlpha);
  map.Cyclic = o.Has("--cyclic");
  if (o.Has("--seed")) QEL_platform::RandSeed = static_cast<uint64_t>(o.Int("--seed", 0));
  const std::string id = o.Text("--id", "som");
  if (o.Operands().size() != 2) return UsageError("som train needs FILE and OUT.xml");
  const std::string in = o.Operands()[0], out = o.Operands()[1];
  DataTable t;
  std::string error;
  if (!ReadDataTable(in, t, error)) return Fail(error);
  if (static_cast<int64_t>(sx) * sy > 1000000) return Fail("the map may have at most 1000000 neurons");
  map.SetSizeX(sx);
  map.SetSizeY(sy);
  map.SetDataMat(*t.data);
  map.StandardizeData();
  map.Comment = "trained on " + in + " (" + std::to_string(t.data->NrOfRows()) + " objects)";
  map.Trainit();
  if (!map.SaveAsXMLFile(out, id)) return Fail(out + ": cannot be written");
  return 0;
}

const TOptionTable kMapOptions = {
    {"--id", TValueKind::Text, 0, 0, "identifier of the map in its file"},
};

int Map(const Args& args) {
  const TOptions o(kMapOptions, Args(args.begin() + 1, args.end()));
  if (o.Operands().size() != 2) return UsageError("som map needs MAP.xml and FILE");
  const std::string id = o.Text("--id"), mapFile = o.Operands()[0], in = o.Operands()[1];
  QEL_kohonen::TKohonen map;
  if (!map.LoadFromXMLFile(mapFile, id)) return Fail(mapFile + ": no valid map" + (id.empty() ? "" : " '" + id + "'"));
  DataTable t;
  std::string error;
  if (!ReadDataTable(in, t, error)) return Fail(error);
  if (t.data->NrOfColumns() != map.NrOfInSens())
    return Fail(in + " has " + std::to_string(t.data->NrOfColumns()) + " columns, the map " +
                std::to_string(map.NrOfInSens()) + " inputs");
  QEL_vector::TVector row;
  (void)row.Resize(t.data->NrOfColumns());
  for (int32_t r = 1; r <= t.data->NrOfRows(); ++r) {
    t.data->CopyRowToVec(&row, r, 0, 0);
    int32_t x = 0, y = 0;
    double dist = 0;
    map.ApplyIt(row, x, y, dist);
    std::cout << r << "\t" << x << "\t" << y << "\t" << QEL_platform::ShortestStr(dist) << "\n";
  }
  return 0;
}

int RunSom(const Args& args) {
  if (args.empty()) return UsageError("som needs train or map");
  if (args[0] == "train") return Train(args);
  if (args[0] == "map") return Map(args);
  return UsageError("som: unknown operation '" + args[0] + "' (train, map)");
}

const CommandRegistrar som_command(
    {"som", "som train [OPTIONS] FILE OUT.xml | som map MAP.xml FILE",
     "train a Kohonen map on a data table (--size XxY --steps N --radius R --alpha A --cyclic --seed S), "
     "or map rows onto one",
     RunSom, "", &kOptions});

}  // namespace

}  // namespace qel_tool
