// qel mol: structures from SD files, molfiles and the clear-text layouts
// (.sdf/.sd, .mol, .ctab, .ctabg) and neighbour lists (.mcx): a summary line per record, substructure
// search, conversion and splitting into molfiles.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qel/chem/cform/formula.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/cstruct/ctab_files.h>
#include <qel/platform/system/system.h>
#include "command.h"

namespace qel_tool {

namespace {

using namespace QEL_cstruct;
using QEL_platform::ShortestStr;

enum class TFormat { Unknown, SD, Mol, Contab, Ctabg, MolConnX };

TFormat FormatOf(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (name == "-" || ext == ".sdf" || ext == ".sd") return TFormat::SD;
  if (ext == ".mol") return TFormat::Mol;
  if (ext == ".ctab" || ext == ".contab") return TFormat::Contab;
  if (ext == ".ctabg") return TFormat::Ctabg;
  if (ext == ".mcx") return TFormat::MolConnX;
  return TFormat::Unknown;
}

TFormat FormatNamed(const std::string& word) {
  if (word == "sdf" || word == "sd") return TFormat::SD;
  if (word == "mol") return TFormat::Mol;
  if (word == "ctab" || word == "contab") return TFormat::Contab;
  if (word == "ctabg") return TFormat::Ctabg;
  if (word == "molconnx" || word == "mcx") return TFormat::MolConnX;
  return TFormat::Unknown;
}

// One structure of a file with its record number and SD data items.
using TVisit = std::function<void(int32_t number, TCTab& tab, const TSDRecord& record)>;

// Every structure of the file; refused records are reported on stderr and
// make the result false.
bool ForEachRecord(const std::string& name, TFormat format, const TVisit& visit) {
  std::ifstream file;
  if (name != "-") {
    file.open(name, std::ios::binary);
    if (!file) {
      Fail("cannot open " + name);
      return false;
    }
  }
  std::istream& in = name == "-" ? std::cin : file;
  bool ok = true;
  TCTab tab;
  TSDRecord rec;
  auto refuse = [&](int32_t n, const std::string& why) {
    Fail(name + ": record " + std::to_string(n) + ": " + why);
    ok = false;
  };
  if (format == TFormat::SD) {
    TCTabLineSource src(in);
    for (int32_t n = 1;; ++n) {
      const TSDStatus s = ReadSDRecord(tab, src, rec);
      if (s == TSDStatus::EndOfFile) break;
      if (s == TSDStatus::Rejected) refuse(n, rec.Message);
      else visit(n, tab, rec);
    }
    return ok;
  }
  std::string msg;
  if (format == TFormat::Mol) {
    if (ReadFromMDLMolFile(tab, in, &msg)) visit(1, tab, rec);
    else refuse(1, msg);
    return ok;
  }
  // Clear text: one table per keyword or header, until none is left.
  for (int32_t n = 1;; ++n) {
    const bool read = format == TFormat::Contab  ? ReadFromClearTextFile(tab, in, &msg)
                      : format == TFormat::Ctabg ? ReadFromClearTextFileCTABG(tab, in, &msg)
                                                 : ReadFromMolConnXFile(tab, in, nullptr, &msg);
    if (read) {
      visit(n, tab, rec);
      continue;
    }
    if (msg.rfind("no /", 0) == 0 || msg == "no MOLCONNX table") {
      if (n == 1) refuse(n, msg);
      break;
    }
    refuse(n, msg);
  }
  return ok;
}

std::string RingSizes(const TCTab& tab) {
  RingListType rings;
  const int32_t n = tab.FindSSSR(rings);
  std::vector<int32_t> sizes;
  for (int32_t k = 0; k < n; ++k) sizes.push_back(rings.Rings[size_t(k)][0]);
  std::sort(sizes.begin(), sizes.end());
  std::string s;
  for (int32_t v : sizes) s += (s.empty() ? "" : ",") + std::to_string(v);
  return s.empty() ? "-" : s;
}

int32_t BondCount(const TCTab& tab) {
  int32_t n = 0;
  for (int32_t a = 1; a <= tab.NAtoms(); ++a) n += tab.GetNBonds(a);
  return n / 2;
}

std::string InfoLine(int32_t number, const TCTab& tab) {
  QEL_cform::TFormulaRec f;
  tab.CalcMolecularFormula(f);
  int32_t charge = 0;
  for (int32_t a = 1; a <= tab.NAtoms(); ++a) charge += tab.GetCharge(a);
  std::string name = tab.StrucName();
  std::replace(name.begin(), name.end(), '\t', ' ');
  return std::to_string(number) + "\t" + name + "\t" + QEL_cform::HillFormula(f) + "\t" +
         ShortestStr(QEL_cform::ChemMolWgt(f)) + "\t" + ShortestStr(QEL_cform::ExactMolWgt(f)) + "\t" +
         std::to_string(tab.NAtoms()) + "\t" + std::to_string(BondCount(tab)) + "\t" +
         std::to_string(tab.RingsInMolecule()) + "\t" + RingSizes(tab) + "\t" + std::to_string(charge) + "\n";
}

TFormat InputFormat(const std::string& name) {
  const TFormat f = FormatOf(name);
  return f == TFormat::Unknown ? TFormat::SD : f;
}

int Info(const Args& args) {
  if (args.size() < 2) return UsageError("mol: info needs a file");
  bool ok = true;
  for (size_t i = 1; i < args.size(); ++i)
    ok &= ForEachRecord(args[i], InputFormat(args[i]), [](int32_t n, TCTab& tab, const TSDRecord&) {
      std::cout << InfoLine(n, tab);
    });
  return ok ? 0 : 1;
}

int Match(const Args& args) {
  std::vector<std::string> files;
  bool bonds = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--bonds") bonds = true;
    else if (args[i].size() > 1 && args[i].rfind("--", 0) == 0) return UsageError("mol: unknown option '" + args[i] + "'");
    else files.push_back(args[i]);
  }
  if (files.size() != 2) return UsageError("mol: match needs QUERY and FILE");
  std::unique_ptr<TCTab> query;
  bool ok = ForEachRecord(files[0], InputFormat(files[0]), [&](int32_t, TCTab& tab, const TSDRecord&) {
    if (!query) {
      query = std::make_unique<TCTab>();
      query->CopyFrom(tab);
    }
  });
  if (!query) return Fail("no query structure in " + files[0]);
  ok &= ForEachRecord(files[1], InputFormat(files[1]), [&](int32_t n, TCTab& tab, const TSDRecord&) {
    std::array<uint8_t, MaxAtoms> match{};
    if (tab.SearchSubStruc(*query, match, bonds)) std::cout << n << "\n";
  });
  return ok ? 0 : 1;
}

bool Write(std::ostream& out, TFormat format, int32_t number, const TCTab& tab, const TSDRecord& rec) {
  switch (format) {
    case TFormat::SD: WriteSDRecord(tab, out, rec.Items); return true;
    case TFormat::Mol: WriteToMDLMolFile(tab, out); return true;
    case TFormat::Contab: WriteToClearTextFile(tab, out); return true;
    case TFormat::Ctabg: return WriteToClearTextFileCTABG(tab, out);
    case TFormat::MolConnX: WriteToMolConnXFile(tab, number, out); return true;
    default: return false;
  }
}

int Convert(const Args& args) {
  std::vector<std::string> files;
  TFormat to = TFormat::Unknown;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--to" && i + 1 < args.size()) {
      to = FormatNamed(args[++i]);
      if (to == TFormat::Unknown) return UsageError("mol: unknown format '" + args[i] + "' (sdf, mol, ctab, ctabg, molconnx)");
    } else if (args[i].size() > 1 && args[i].rfind("--", 0) == 0) {
      return UsageError("mol: unknown option '" + args[i] + "'");
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return UsageError("mol: convert needs IN and OUT");
  if (to == TFormat::Unknown) to = files[1] == "-" ? TFormat::SD : FormatOf(files[1]);
  if (to == TFormat::Unknown) return UsageError("mol: cannot tell the format of " + files[1] + "; use --to");
  std::ostringstream out;
  int32_t written = 0;
  bool skipped = false;
  bool ok = ForEachRecord(files[0], InputFormat(files[0]), [&](int32_t n, TCTab& tab, const TSDRecord& rec) {
    if (to == TFormat::Mol && written == 1) {
      Fail(files[0] + ": record " + std::to_string(n) + ": a molfile holds one structure (use split)");
      skipped = true;
      return;
    }
    if (Write(out, to, n, tab, rec)) ++written;
    else skipped = true, Fail(files[0] + ": record " + std::to_string(n) + ": more than 8 bonds at an atom for CTABG");
  });
  ok &= written > 0 || InputFormat(files[0]) == TFormat::SD;
  if (files[1] == "-") {
    std::cout << out.str();
  } else {
    std::ofstream f(files[1], std::ios::binary);
    f << out.str();
    if (!f.flush()) return Fail("cannot write " + files[1]);
  }
  return ok && !skipped ? 0 : 1;
}

int Split(const Args& args) {
  if (args.size() != 3) return UsageError("mol: split needs FILE.sdf and DIR");
  std::error_code ec;
  std::filesystem::create_directories(args[2], ec);
  if (ec) return Fail("cannot create " + args[2]);
  bool written = true;
  const bool ok = ForEachRecord(args[1], TFormat::SD, [&](int32_t n, TCTab& tab, const TSDRecord&) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.mol", n);
    const std::string path = (std::filesystem::path(args[2]) / name).string();
    std::ofstream f(path, std::ios::binary);
    WriteToMDLMolFile(tab, f);
    if (!f.flush()) written = false, Fail("cannot write " + path);
  });
  return ok && written ? 0 : 1;
}

int Run(const Args& args) {
  if (args.empty()) return UsageError("mol: no action (info, match, convert, split)");
  if (args[0] == "info") return Info(args);
  if (args[0] == "match") return Match(args);
  if (args[0] == "convert") return Convert(args);
  if (args[0] == "split") return Split(args);
  return UsageError("mol: unknown action '" + args[0] + "'");
}

const CommandRegistrar mol_command(
    {"mol",
     "mol info FILE... | match [--bonds] QUERY FILE | convert [--to sdf|mol|ctab|ctabg|molconnx] IN OUT | split FILE.sdf DIR",
     "structures: summary per record, substructure search, conversion, split", Run});

}  // namespace

}  // namespace qel_tool
