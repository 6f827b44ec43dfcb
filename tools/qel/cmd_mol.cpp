// qel mol: structures from SD files, molfiles, the clear-text layouts
// (.sdf/.sd, .mol, .ctab, .ctabg), neighbour lists (.mcx) and SMILES files
// (.smi, one structure and an optional name per line): a summary line per
// record, substructure search, conversion, splitting into molfiles, drawings
// into PNG files and the randomised 2-D layout improvement. Structures read
// from SMILES get 2-D coordinates wherever coordinates are written or drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qel/chem/chemgrph/chemgrph.h>
#include <qel/chem/cform/formula.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/cstruct/ctab_files.h>
#include <qel/chem/inchi/inchi.h>
#include <qel/chem/layout2d/layout2d.h>
#include <qel/chem/molsearch/molsearch.h>
#include <qel/chem/smiles/smiles.h>
#include <qel/platform/graphics/graphics.h>
#include <qel/platform/system/system.h>
#include "command.h"
#include "output.h"

namespace qel_tool {

namespace {

using namespace QEL_cstruct;
using QEL_platform::ShortestStr;

enum class TFormat { Unknown, SD, Mol, Contab, Ctabg, MolConnX, Smiles, SmilesText };

TFormat FormatOf(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (name == "-" || ext == ".sdf" || ext == ".sd") return TFormat::SD;
  if (ext == ".mol") return TFormat::Mol;
  if (ext == ".ctab" || ext == ".contab") return TFormat::Contab;
  if (ext == ".ctabg") return TFormat::Ctabg;
  if (ext == ".mcx") return TFormat::MolConnX;
  if (ext == ".smi" || ext == ".smiles") return TFormat::Smiles;
  return TFormat::Unknown;
}

TFormat FormatNamed(const std::string& word) {
  if (word == "sdf" || word == "sd") return TFormat::SD;
  if (word == "mol") return TFormat::Mol;
  if (word == "ctab" || word == "contab") return TFormat::Contab;
  if (word == "ctabg") return TFormat::Ctabg;
  if (word == "molconnx" || word == "mcx") return TFormat::MolConnX;
  if (word == "smi" || word == "smiles") return TFormat::Smiles;
  return TFormat::Unknown;
}

// One structure of a file with its record number, SD data items and, from
// SMILES, its stereo.
using TVisit = std::function<void(int32_t number, TCTab& tab, const TSDRecord& record,
                                  const QEL_smiles::TMolStereo& stereo)>;

// Every structure of the file; refused records are reported on stderr and
// make the result false. With SmilesText the name is the SMILES itself.
bool ForEachRecord(const std::string& name, TFormat format, const TVisit& visit) {
  std::ifstream file;
  std::istringstream text(format == TFormat::SmilesText ? name : std::string());
  if (name != "-" && format != TFormat::SmilesText) {
    // A directory opens as a stream that reads nothing: no structures, and
    // no word of why.
    if (std::filesystem::is_directory(name)) {
      Fail(name + ": is a directory");
      return false;
    }
    file.open(name, std::ios::binary);
    if (!file) {
      Fail("cannot open " + name);
      return false;
    }
  }
  std::istream& in = format == TFormat::SmilesText ? text : name == "-" ? std::cin : file;
  bool ok = true;
  TCTab tab;
  TSDRecord rec;
  QEL_smiles::TMolStereo stereo;
  auto refuse = [&](int32_t n, const std::string& why) {
    Fail(name + ": record " + std::to_string(n) + ": " + why);
    ok = false;
  };
  if (format == TFormat::Smiles || format == TFormat::SmilesText) {
    // A record per line that holds a SMILES; blank lines and # comments
    // are no records.
    std::string line;
    for (int32_t n = 0; std::getline(in, line);) {
      std::string_view smiles, title;
      if (!QEL_smiles::SplitSmilesLine(line, smiles, title)) continue;
      ++n;
      try {
        QEL_smiles::ReadSmiles(smiles, tab, &stereo);
      } catch (const QEL_smiles::EQELSmilesError& e) {
        refuse(n, e.what());
        continue;
      }
      tab.SetStrucName(std::string(title));
      visit(n, tab, rec, stereo);
    }
    return ok;
  }
  if (format == TFormat::SD) {
    TCTabLineSource src(in);
    for (int32_t n = 1;; ++n) {
      const TSDStatus s = ReadSDRecord(tab, src, rec);
      if (s == TSDStatus::EndOfFile) break;
      if (s == TSDStatus::Rejected) refuse(n, rec.Message);
      else visit(n, tab, rec, stereo);
    }
    return ok;
  }
  std::string msg;
  if (format == TFormat::Mol) {
    if (ReadFromMDLMolFile(tab, in, &msg)) visit(1, tab, rec, stereo);
    else refuse(1, msg);
    return ok;
  }
  // Clear text: one table per keyword or header, until none is left.
  for (int32_t n = 1;; ++n) {
    const bool read = format == TFormat::Contab  ? ReadFromClearTextFile(tab, in, &msg)
                      : format == TFormat::Ctabg ? ReadFromClearTextFileCTABG(tab, in, &msg)
                                                 : ReadFromMolConnXFile(tab, in, nullptr, &msg);
    if (read) {
      visit(n, tab, rec, stereo);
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

std::string InfoLine(int32_t number, const TCTab& tab, std::string extra) {
  QEL_cform::TFormulaRec f;
  tab.CalcMolecularFormula(f);
  int32_t charge = 0;
  for (int32_t a = 1; a <= tab.NAtoms(); ++a) charge += tab.GetCharge(a);
  std::string name = tab.StrucName();
  std::replace(name.begin(), name.end(), '\t', ' ');
  return std::to_string(number) + "\t" + name + "\t" + QEL_cform::HillFormula(f) + "\t" +
         ShortestStr(QEL_cform::ChemMolWgt(f)) + "\t" + ShortestStr(QEL_cform::ExactMolWgt(f)) + "\t" +
         std::to_string(tab.NAtoms()) + "\t" + std::to_string(BondCount(tab)) + "\t" +
         std::to_string(tab.RingsInMolecule()) + "\t" + RingSizes(tab) + "\t" + std::to_string(charge) + extra + "\n";
}

TFormat InputFormat(const std::string& name) {
  const TFormat f = FormatOf(name);
  return f == TFormat::Unknown ? TFormat::SD : f;
}

// The columns --smiles and --inchikey add, in the order asked for; a key
// the InChI library refuses is "-" and reported.
struct TExtraColumns {
  std::vector<std::string> Names;
  bool Failed = false;

  std::string Of(const std::string& file, int32_t n, const TCTab& tab, const QEL_smiles::TMolStereo& stereo) {
    std::string s;
    for (const std::string& c : Names) {
      s += "\t";
      if (c == "--smiles") {
        const std::string smi = QEL_smiles::WriteSmiles(tab, &stereo);
        s += smi.empty() ? "-" : smi;
        continue;
      }
      try {
        const std::string key = QEL_inchi::CalcInChIKey(tab, &stereo);
        s += key.empty() ? "-" : key;
      } catch (const QEL_qelbase::EQELError& e) {
        Fail(file + ": record " + std::to_string(n) + ": " + e.what());
        Failed = true;
        s += "-";
      }
    }
    return s;
  }
};

int Info(const Args& args) {
  std::vector<std::string> files;
  TExtraColumns extra;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--smiles" || args[i] == "--inchikey") extra.Names.push_back(args[i]);
    else if (args[i].size() > 1 && args[i].rfind("--", 0) == 0) return UsageError("mol: unknown option '" + args[i] + "'");
    else files.push_back(args[i]);
  }
  if (files.empty()) return UsageError("mol: info needs a file");
  bool ok = true;
  for (const std::string& f : files)
    ok &= ForEachRecord(f, InputFormat(f), [&](int32_t n, TCTab& tab, const TSDRecord&, const QEL_smiles::TMolStereo& st) {
      std::cout << InfoLine(n, tab, extra.Of(f, n, tab, st));
    });
  return ok && !extra.Failed ? 0 : 1;
}

// A command-line word that names no file and no known file type is taken
// for SMILES text.
bool IsSmilesWord(const std::string& word) {
  std::error_code ec;
  return word != "-" && FormatOf(word) == TFormat::Unknown && !std::filesystem::exists(word, ec);
}

// The records of FILE... that hold QUERY: a SMILES query is searched with
// aromaticity perceived on both sides; a query file's first structure with
// the table's literal search (bond types compared with --bonds). One line
// per hit: the record number, preceded by the file name and a tab when
// several files are searched.
int Match(const Args& args) {
  std::vector<std::string> files;
  bool bonds = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--bonds") bonds = true;
    else if (args[i].size() > 1 && args[i].rfind("--", 0) == 0) return UsageError("mol: unknown option '" + args[i] + "'");
    else files.push_back(args[i]);
  }
  if (files.size() < 2) return UsageError("mol: match needs QUERY and FILE...");
  std::unique_ptr<TCTab> query;
  std::unique_ptr<QEL_molsearch::TSubstructQuery> smilesQuery;
  bool ok = true;
  if (IsSmilesWord(files[0])) {
    if (bonds) return UsageError("mol: --bonds applies to a query file; a SMILES query compares bonds always");
    try {
      smilesQuery = std::make_unique<QEL_molsearch::TSubstructQuery>(QEL_molsearch::TSubstructQuery::FromSmiles(files[0]));
    } catch (const QEL_smiles::EQELSmilesError& e) {
      return UsageError("mol: query '" + files[0] + "' is no file and no SMILES: " + e.what());
    }
  } else {
    ok = ForEachRecord(files[0], InputFormat(files[0]), [&](int32_t, TCTab& tab, const TSDRecord&, const QEL_smiles::TMolStereo&) {
      if (!query) {
        query = std::make_unique<TCTab>();
        query->CopyFrom(tab);
      }
    });
    if (!query) return Fail("no query structure in " + files[0]);
  }
  const bool named = files.size() > 2;
  for (size_t i = 1; i < files.size(); ++i) {
    const std::string& f = files[i];
    ok &= ForEachRecord(f, InputFormat(f), [&](int32_t n, TCTab& tab, const TSDRecord&, const QEL_smiles::TMolStereo&) {
      std::array<uint8_t, MaxAtoms> match{};
      const bool hit = smilesQuery ? QEL_molsearch::HasSubstructure(QEL_molsearch::TSearchTarget(tab), *smilesQuery)
                                   : tab.SearchSubStruc(*query, match, bonds);
      if (hit) std::cout << (named ? f + "\t" : std::string()) << n << "\n";
    });
  }
  return ok ? 0 : 1;
}

bool Write(std::ostream& out, TFormat format, int32_t number, const TCTab& tab, const TSDRecord& rec,
           const QEL_smiles::TMolStereo& stereo) {
  if (format == TFormat::Smiles) {
    std::string name = tab.StrucName();
    std::replace(name.begin(), name.end(), '\n', ' ');
    out << QEL_smiles::WriteSmiles(tab, &stereo) << (name.empty() ? "" : "\t" + name) << "\n";
    return true;
  }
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
  bool skip_bad = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--skip-bad") {
      skip_bad = true;
    } else if (args[i] == "--to" && i + 1 < args.size()) {
      to = FormatNamed(args[++i]);
      if (to == TFormat::Unknown) return UsageError("mol: unknown format '" + args[i] + "' (sdf, mol, ctab, ctabg, molconnx, smi)");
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
  const TFormat from = InputFormat(files[0]);
  bool ok = ForEachRecord(files[0], from, [&](int32_t n, TCTab& tab, const TSDRecord& rec,
                                              const QEL_smiles::TMolStereo& stereo) {
    if (to == TFormat::Mol && written == 1) {
      Fail(files[0] + ": record " + std::to_string(n) + ": a molfile holds one structure (use split)");
      skipped = true;
      return;
    }
    // Structures from SMILES have no coordinates; the others keep theirs
    // (an SD record drawn without any stays so).
    if (from == TFormat::Smiles && to != TFormat::Smiles) QEL_layout2d::EnsureCoords2D(tab, &stereo);
    if (Write(out, to, n, tab, rec, stereo)) ++written;
    else skipped = true, Fail(files[0] + ": record " + std::to_string(n) + ": more than 8 bonds at an atom for CTABG");
  });
  ok &= written > 0 || InputFormat(files[0]) == TFormat::SD;
  // A file is written whole or not at all: an unreadable input or a bad
  // record leaves what OUT held, unless the caller asked to leave bad
  // records out (each is named above), and then only when some were read.
  const bool whole = ok && !skipped;
  const bool partial_wanted = skip_bad && written > 0;
  if (files[1] == "-") std::cout << out.str();
  else if (whole || partial_wanted) WriteOutputFile(files[1], out.str());
  else return Fail(files[1] + ": not written");
  return whole || partial_wanted ? 0 : 1;
}

int Split(const Args& args) {
  if (args.size() != 3) return UsageError("mol: split needs FILE.sdf and DIR");
  std::error_code ec;
  std::filesystem::create_directories(args[2], ec);
  if (ec) return Fail("cannot create " + args[2]);
  bool written = true;
  const bool ok = ForEachRecord(args[1], TFormat::SD, [&](int32_t n, TCTab& tab, const TSDRecord&, const QEL_smiles::TMolStereo&) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.mol", n);
    const std::string path = (std::filesystem::path(args[2]) / name).string();
    std::ostringstream f;
    WriteToMDLMolFile(tab, f);
    try {
      WriteOutputFile(path, f.str());
    } catch (const std::exception& e) {
      written = false, Fail(e.what());
    }
  });
  return ok && written ? 0 : 1;
}

// ------------------------------------------------------------------ draw

// The structures of a file with their record numbers and names.
struct TNumberedTab {
  int32_t Number;
  std::unique_ptr<TCTab> Tab;
};

// A name that is no file and no file type is read as SMILES text.
bool ReadAll(const std::string& name, std::vector<TNumberedTab>& out) {
  const TFormat format = IsSmilesWord(name) ? TFormat::SmilesText : InputFormat(name);
  return ForEachRecord(name, format, [&](int32_t n, TCTab& tab, const TSDRecord&, const QEL_smiles::TMolStereo& stereo) {
    auto copy = std::make_unique<TCTab>();
    copy->CopyFrom(tab);
    QEL_layout2d::EnsureCoords2D(*copy, &stereo);
    out.push_back({n, std::move(copy)});
  });
}

bool ParseInt(const std::string& s, int32_t& v) {
  char* end = nullptr;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || *end != 0 || n < INT32_MIN || n > INT32_MAX) return false;
  v = int32_t(n);
  return true;
}

// Fits one structure into the cell (Left, Top, W x H) with a margin for the
// labels; bonds at most an eighth of the smaller side, so that small
// molecules are not blown up.
void DrawCell(QEL_ChemGrph::TChemGraph& g, QEL_platform::TCanvas& c, QEL_ChemGrph::TCGDispMode mode, int32_t left,
              int32_t top, int32_t w, int32_t h) {
  const int32_t margin = std::min(8, std::min(w, h) / 10);
  g.ShowMoleculeInABox(c, mode, left + margin, top + margin, left + w - margin, top + h - margin,
                       std::max(12, std::min(w, h) / 8));
}

// The name cut to fit Width pixels, marked by "..." when cut.
std::string FitText(QEL_platform::TCanvas& c, const std::string& text, int32_t width) {
  if (c.TextWidth(text) <= width) return text;
  std::string s = text;
  while (!s.empty() && c.TextWidth(s + "...") > width) s.pop_back();
  return s.empty() ? "" : s + "...";
}

int Draw(const Args& args) {
  using namespace QEL_ChemGrph;
  using namespace QEL_platform;
  std::vector<std::string> files;
  int32_t record = 0, w = 300, h = 300;
  bool all = false;
  TCGDispMode mode = dmHeteroOnly;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--record" && more) {
      if (!ParseInt(args[++i], record) || record < 1) return UsageError("mol: --record wants a number from 1");
    } else if (a == "--all") {
      all = true;
    } else if (a == "--mode" && more) {
      const std::string& m = args[++i];
      if (m == "skeleton") mode = dmSkeleton;
      else if (m == "hetero") mode = dmHeteroOnly;
      else if (m == "all") mode = dmAllAtoms;
      else if (m == "numbers") mode = dmNumbers;
      else return UsageError("mol: --mode wants skeleton, hetero, all or numbers");
    } else if (a == "--size" && more) {
      char x = 0, rest = 0;
      if (std::sscanf(args[++i].c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 17 ||
          h < 17 || w > 10000 || h > 10000)
        return UsageError("mol: --size wants WxH, each 17..10000 pixels");
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("mol: unknown option '" + a + "'");
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return UsageError("mol: draw needs FILE and OUT.png");
  if (all && record != 0) return UsageError("mol: --record and --all exclude each other");
  std::vector<TNumberedTab> tabs;
  bool ok = ReadAll(files[0], tabs);
  if (!all) {
    const int32_t want = record == 0 ? 1 : record;
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const TNumberedTab& t) { return t.Number == want; });
    if (it == tabs.end()) return Fail(files[0] + ": no structure as record " + std::to_string(want));
    TNumberedTab one = std::move(*it);
    tabs.clear();
    tabs.push_back(std::move(one));
    ok = true;  // a refusal elsewhere in the file does not concern this picture
  }
  if (tabs.empty()) return Fail(files[0] + ": no structure to draw");
  const int32_t n = int32_t(tabs.size());
  const int32_t cols = all ? int32_t(std::ceil(std::sqrt(double(n)))) : 1;
  const int32_t rows = (n + cols - 1) / cols;
  const int32_t nameHeight = all ? 16 : 0;
  const int64_t pixels = int64_t(cols) * w * rows * (h + nameHeight);
  if (pixels > 40'000'000)
    return Fail("the picture would have " + std::to_string(pixels) + " pixels; choose a smaller --size");
  try {
    TBitmap bmp(cols * w, rows * (h + nameHeight));
    TCanvas& c = bmp.Canvas();
    c.Brush().SetColor(clWhite);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
    TChemGraph g;
    g.SetSuppressPaint(true);
    g.SetColorBakG(clWhite);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t left = (k % cols) * w, top = (k / cols) * (h + nameHeight);
      g.Structure().CopyFrom(*tabs[size_t(k)].Tab);
      DrawCell(g, c, mode, left, top, w, h);
      if (!all) continue;
      c.Font().SetName("Courier New");
      c.Font().SetSize(9);
      c.Font().SetColor(clBlack);
      c.Brush().SetStyle(bsClear);
      std::string name = g.Structure().StrucName();
      if (name.find_first_not_of(' ') == std::string::npos) name = "record " + std::to_string(tabs[size_t(k)].Number);
      name = FitText(c, name, w - 4);
      c.TextOut(left + (w - c.TextWidth(name)) / 2, top + h + (nameHeight - c.TextHeight(name)) / 2, name);
    }
    bmp.SaveToFile(files[1]);
  } catch (const std::exception& e) {
    return Fail(std::string("cannot write ") + files[1] + ": " + e.what());
  }
  return ok ? 0 : 1;
}

// ------------------------------------------------------------------ layout

// Improves the 2-D layout of every structure towards bonds of length L (by
// default the mean bond length as read) and writes the structures scaled to
// a mean bond length of 1.5. With --scramble the atoms are first put at
// random places (to see what the improvement mends). Writing to a file, it
// reports per record on stdout: number, name, L, bond crossings before and
// after, bond-length spread (deviation over mean) before and after.

int Layout(const Args& args) {
  using namespace QEL_ChemGrph;
  std::vector<std::string> files;
  int32_t bond = 0, seed = 0;
  bool seeded = false, scramble = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--bond" && more) {
      if (!ParseInt(args[++i], bond) || bond < 1 || bond > 100000) return UsageError("mol: --bond wants 1..100000");
    } else if (a == "--seed" && more) {
      if (!ParseInt(args[++i], seed)) return UsageError("mol: --seed wants a whole number");
      seeded = true;
    } else if (a == "--scramble") {
      scramble = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("mol: unknown option '" + a + "'");
    } else {
      files.push_back(a);
    }
  }
  if (files.empty() || files.size() > 2) return UsageError("mol: layout needs FILE and optionally OUT");
  const std::string outName = files.size() == 2 ? files[1] : "-";
  TFormat to = outName == "-" ? TFormat::Unknown : FormatOf(outName);
  if (outName != "-" && to != TFormat::SD && to != TFormat::Mol)
    return UsageError("mol: layout writes a molfile (.mol) or SD records (.sdf)");
  if (seeded) QEL_platform::RandSeed = uint64_t(uint32_t(seed));
  else QEL_platform::Randomize();
  std::vector<std::pair<std::unique_ptr<TCTab>, std::vector<TSDItem>>> done;
  std::string report;
  TChemGraph g;
  g.SetSuppressPaint(true);
  bool ok = ForEachRecord(files[0], InputFormat(files[0]), [&](int32_t n, TCTab& tab, const TSDRecord& rec,
                                                              const QEL_smiles::TMolStereo& stereo) {
    TCTab& t = g.Structure();
    t.CopyFrom(tab);
    QEL_layout2d::EnsureCoords2D(t, &stereo);
    double xmin, ymin, xmax, ymax, xm, ym;
    const double mean = t.CalcMolExtents(xmin, ymin, xmax, ymax, xm, ym);
    const int32_t L = bond > 0 ? bond : std::max(1, int32_t(std::lround(mean)));
    if (scramble) {
      // Random positions in a square that holds the atoms at about bond
      // length apart, the test case of the layout improvement.
      const int32_t side = std::max(1, int32_t(L * std::sqrt(double(t.NAtoms()))));
      for (int32_t a = 1; a <= t.NAtoms(); ++a) {
        t.SetCoords(a, 1, QEL_platform::Random(side));
        t.SetCoords(a, 2, QEL_platform::Random(side));
      }
    }
    const int32_t c0 = CountBondCrossings(t);
    const double s0 = BondLengthSpread(t);
    g.OptimizeMolShape(L);
    std::string name = t.StrucName();
    std::replace(name.begin(), name.end(), '\t', ' ');
    report += std::to_string(n) + "\t" + name + "\t" + std::to_string(L) + "\t" + std::to_string(c0) + "\t" +
              std::to_string(CountBondCrossings(t)) + "\t" + ShortestStr(s0) + "\t" +
              ShortestStr(BondLengthSpread(t)) + "\n";
    // The reader's whole-number coordinates (up to 32767) suit no other
    // program: written with the usual mean bond length of 1.5.
    auto copy = std::make_unique<TCTab>();
    copy->CopyFrom(t);
    const double now = copy->CalcMolExtents(xmin, ymin, xmax, ymax, xm, ym);
    const double f = 1.5 / (now > 0 ? now : L);
    for (int32_t a = 1; a <= copy->NAtoms(); ++a)
      for (int32_t axis = 1; axis <= 3; ++axis) copy->SetCoords(a, axis, copy->GetCoords(a, axis) * f);
    done.emplace_back(std::move(copy), rec.Items);
  });
  if (done.empty()) return Fail(files[0] + ": no structure to lay out");
  if (to == TFormat::Unknown) to = done.size() == 1 ? TFormat::Mol : TFormat::SD;
  if (to == TFormat::Mol && done.size() > 1)
    return Fail(files[0] + ": " + std::to_string(done.size()) + " structures do not fit one molfile (write .sdf)");
  std::ostringstream out;
  for (const auto& [tab, items] : done) {
    if (to == TFormat::Mol) WriteToMDLMolFile(*tab, out);
    else WriteSDRecord(*tab, out, items);
  }
  if (outName == "-") {
    std::cout << out.str();
  } else {
    WriteOutputFile(outName, out.str());
    // With the structures in a file, stdout is free for the report.
    std::cout << report;
  }
  return ok ? 0 : 1;
}

int Run(const Args& args) {
  if (args.empty()) return UsageError("mol: no action (info, match, convert, split, draw, layout)");
  if (args[0] == "info") return Info(args);
  if (args[0] == "match") return Match(args);
  if (args[0] == "convert") return Convert(args);
  if (args[0] == "split") return Split(args);
  if (args[0] == "draw") return Draw(args);
  if (args[0] == "layout") return Layout(args);
  return UsageError("mol: unknown action '" + args[0] + "'");
}

const CommandRegistrar mol_command(
    {"mol",
     "mol info [--smiles] [--inchikey] FILE... | match [--bonds] QUERY|SMILES FILE..."
     " | convert [--to sdf|mol|ctab|ctabg|molconnx|smi] [--skip-bad] IN OUT"
     " | split FILE.sdf DIR"
     " | draw FILE|SMILES [--record N|--all] [--mode skeleton|hetero|all|numbers] [--size WxH] OUT.png"
     " | layout [--bond L] [--seed S] [--scramble] FILE [OUT.mol|OUT.sdf]",
     "structures: summary per record, substructure search, conversion, split, drawing, 2-D layout", Run});

}  // namespace

}  // namespace qel_tool
