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
#include <qel/platform/textfile/textfile_numbers.h>
#include "command.h"
#include "multivar_input.h"

namespace qel_tool {

namespace {

bool PositiveInt(const std::string& text, int32_t& v) {
  int64_t x;
  if (!QEL_platform::ParseIntegerToken(text, 32, x) || x < 1) return false;
  v = static_cast<int32_t>(x);
  return true;
}

int Train(const Args& args) {
  QEL_kohonen::TKohonen map;
  int32_t sx = 8, sy = 8;
  std::string id = "som", in, out;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--size" && hasValue) {
      const std::string v = args[++i];
      const size_t x = v.find_first_of("xX");
      if (x == std::string::npos || !PositiveInt(v.substr(0, x), sx) || !PositiveInt(v.substr(x + 1), sy))
        return UsageError("som: --size needs XxY, e.g. 10x8");
    } else if (a == "--steps" && hasValue) {
      if (!PositiveInt(args[++i], map.NrOfTrnSteps)) return UsageError("som: --steps needs a positive number");
    } else if (a == "--radius" && hasValue) {
      if (!PositiveInt(args[++i], map.InitialNeighbors)) return UsageError("som: --radius needs a positive number");
    } else if (a == "--alpha" && hasValue) {
      if (!QEL_platform::ParseRealToken(args[++i], map.InitialAlpha) || !(map.InitialAlpha > 0))
        return UsageError("som: --alpha needs a positive number");
    } else if (a == "--cyclic") {
      map.Cyclic = true;
    } else if (a == "--seed" && hasValue) {
      int64_t s;
      if (!QEL_platform::ParseIntegerToken(args[++i], 64, s)) return UsageError("som: --seed needs a number");
      QEL_platform::RandSeed = static_cast<uint64_t>(s);
    } else if (a == "--id" && hasValue) {
      id = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("som: unknown option or missing value '" + a + "'");
    } else if (in.empty()) {
      in = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return UsageError("som train takes FILE and OUT.xml");
    }
  }
  if (out.empty()) return UsageError("som train needs FILE and OUT.xml");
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

int Map(const Args& args) {
  std::string id, mapFile, in;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--id" && i + 1 < args.size()) {
      id = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("som: unknown option or missing value '" + a + "'");
    } else if (mapFile.empty()) {
      mapFile = a;
    } else if (in.empty()) {
      in = a;
    } else {
      return UsageError("som map takes MAP.xml and FILE");
    }
  }
  if (in.empty()) return UsageError("som map needs MAP.xml and FILE");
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
     RunSom});

}  // namespace

}  // namespace qel_tool
