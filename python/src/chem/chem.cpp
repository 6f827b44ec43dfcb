// qel.chem: SD files as iterators of molecules, substructure search,
// structure drawings and molecular formulas.
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <qel/chem/cdata/cdata.h>
#include <qel/chem/chemgrph/chemgrph.h>
#include <qel/chem/cform/formula.h>
#include <qel/chem/cstruct/ctab.h>
#include <qel/chem/cstruct/ctab_files.h>
#include <qel/platform/graphics/graphics.h>
#include <qel/platform/sysutils/sysutils.h>

#include "common/arrays.h"
#include "common/errors.h"
#include "common/records.h"

namespace qel_python {

namespace {

using namespace QEL_cstruct;

// Python record types created by BindChem; Atoms and Bonds call them, so BindChem must run first.
py::handle atom_type, bond_type;

// A parsed structure held through a pointer to a const table, so copies of a Molecule share one
// TCTab; record is the 1-based position in its source.
struct Molecule {
  std::shared_ptr<const TCTab> tab;
  std::vector<TSDItem> items;
  int32_t record = 0;

  const TCTab& T() const { return *tab; }

  // Recomputed on every call; a failed calculation raises the chemistry error.
  QEL_cform::TFormulaRec Formula() const {
    QEL_cform::TFormulaRec f;
    if (!T().CalcMolecularFormula(f)) RaiseChemError("formula: more than 20 elements");
    return f;
  }
  int32_t Charge() const {
    int32_t q = 0;
    // Sums GetCharge over atoms 1..NAtoms; an empty table gives 0.
    for (int32_t a = 1; a <= T().NAtoms(); ++a) q += T().GetCharge(a);
    return q;
  }
  py::list Atoms() const {
    py::list out;
    for (int32_t a = 1; a <= T().NAtoms(); ++a) {
      // Atomic numbers below 1 get the symbol '*' instead of a table lookup; the fourth field,
      // from GetAtWeight, fills what the Atom type calls isotope.
      const int32_t z = T().GetAtNum(a);
      out.append(atom_type(z >= 1 ? QEL_CData::CElemSymb(z) : std::string("*"), z, T().GetCharge(a),
                           T().GetAtWeight(a), T().GetCoords(a, 1), T().GetCoords(a, 2), T().GetCoords(a, 3)));
    }
    return out;
  }
  py::list Bonds() const {
    py::list out;
    for (int32_t a = 1; a <= T().NAtoms(); ++a)
      for (int32_t s = 1; s <= MaxConn; ++s) {
        const int32_t b = T().GetConnTo(a, s);
        // b > a keeps a bond only under its lower-numbered atom and passes over any partner number
        // not above a: if atoms 2 and 5 list each other, only the entry under atom 2 gives Bond(1,
        // 4).
        if (b > a) out.append(bond_type(a - 1, b - 1, T().GetTypConn(a, s)));
      }
    return out;
  }
  py::array_t<double> Coords() const {
    // Row a-1 holds x, y and z of atom a.
    py::array_t<double> xyz({py::ssize_t(T().NAtoms()), py::ssize_t(3)});
    for (int32_t a = 1; a <= T().NAtoms(); ++a)
      for (int32_t k = 1; k <= 3; ++k) xyz.mutable_at(a - 1, k - 1) = T().GetCoords(a, k);
    return xyz;
  }
  py::dict Props() const {
    py::dict d;
    // Items with the same name overwrite earlier ones, so the last one wins.
    for (const TSDItem& i : items) d[py::str(i.Name)] = py::str(i.Value);
    return d;
  }
  // Writes the table and the stored items as one record through WriteSDRecord.
  std::string SDText() const {
    std::ostringstream out;
    WriteSDRecord(T(), out, items);
    return out.str();
  }
};

// Reads SD records one at a time from a file or a text.
class SDReader {
 public:
  // src_ is built from *in_, which works because in_ is declared before src_ and so is initialised
  // first.
  SDReader(std::unique_ptr<std::istream> in, std::string source, bool skip)
      : in_(std::move(in)), src_(*in_), source_(std::move(source)), skip_(skip) {}

  // Loops so that refused records can be skipped. The read and the numbering happen together under
  // lock_ with the GIL released, so other Python threads run meanwhile and each record number goes
  // to one caller. Refused records are counted too, so the number in an error matches the record's
  // place in the input.
  py::object Next() {
    for (;;) {
      auto tab = std::make_shared<TCTab>();
      TSDRecord rec;
      TSDStatus status;
      int32_t number;
      {
        py::gil_scoped_release unlocked;
        std::lock_guard one_reader(lock_);  // a reader shared between threads hands out each record once
        // After Close every call reports end of file, which stops iteration.
        if (closed_) {
          status = TSDStatus::EndOfFile;
          number = 0;
        } else {
          status = ReadSDRecord(*tab, src_, rec);
          number = ++count_;
        }
      }
      if (status == TSDStatus::EndOfFile) throw py::stop_iteration();
      if (status == TSDStatus::Rejected) {
        if (skip_) continue;
        // With errors='raise' the message names the source, the record number and the reader's
        // reason.
        RaiseChemError(source_ + ": record " + std::to_string(number) + ": " + rec.Message);
      }
      return py::cast(Molecule{std::move(tab), std::move(rec.Items), number});
    }
  }

  // Taking lock_ waits for a read in progress; only a file stream has something to close, while a
  // text reader just stops.
  void Close() {
    std::lock_guard one_reader(lock_);
    closed_ = true;
    if (auto* f = dynamic_cast<std::ifstream*>(in_.get())) f->close();
  }

 private:
  // Owns the input and must stay declared before src_, which reads from it.
  std::unique_ptr<std::istream> in_;
  TCTabLineSource src_;
  std::string source_;
  bool skip_;
  bool closed_ = false;
  int32_t count_ = 0;
  std::mutex lock_;
};

// Anything but 'raise' or 'skip' raises ValueError before any file is touched.
bool SkipRejected(const std::string& errors) {
  if (errors == "raise") return false;
  if (errors == "skip") return true;
  throw py::value_error("errors: 'raise' or 'skip', not '" + errors + "'");
}

std::unique_ptr<SDReader> ReadSdf(const std::string& path, const std::string& errors) {
  const bool skip = SkipRejected(errors);
  std::error_code ec;
  // A directory or a missing path is reported as not found before opening; the error_code overload
  // keeps is_regular_file from throwing.
  if (!std::filesystem::is_regular_file(path, ec))
    throw QEL_platform::EInOutError(path + ": no such file", QEL_platform::ioFileNotFound);
  auto f = std::make_unique<std::ifstream>(path, std::ios::binary);
  // A file that exists but cannot be opened is reported with the same not-found code.
  if (!*f) throw QEL_platform::EInOutError(path + ": cannot open", QEL_platform::ioFileNotFound);
  return std::make_unique<SDReader>(std::move(f), path, skip);
}

std::unique_ptr<SDReader> ParseSdf(py::object text, const std::string& errors) {
  const bool skip = SkipRejected(errors);
  std::string s;
  // A str is taken as its UTF-8 text and bytes as they are; other types raise TypeError.
  if (py::isinstance<py::bytes>(text)) s = text.cast<std::string>();
  else if (py::isinstance<py::str>(text)) s = text.cast<std::string>();
  else throw py::type_error("parse_sdf: str or bytes");
  // '<text>' takes the place of a file name in error messages.
  return std::make_unique<SDReader>(std::make_unique<std::istringstream>(std::move(s)), "<text>", skip);
}

// Reads only the first record; an empty text or a refused record raises, and the Molecule gets
// record number 1.
Molecule FromSDText(const std::string& text) {
  std::istringstream in(text);
  TCTabLineSource src(in);
  auto tab = std::make_shared<TCTab>();
  TSDRecord rec;
  const TSDStatus s = ReadSDRecord(*tab, src, rec);
  if (s == TSDStatus::EndOfFile) RaiseChemError("no structure in the text");
  if (s == TSDStatus::Rejected) RaiseChemError(rec.Message);
  return Molecule{std::move(tab), std::move(rec.Items), 1};
}

QEL_ChemGrph::TCGDispMode DrawMode(const std::string& mode) {
  using namespace QEL_ChemGrph;
  if (mode == "skeleton") return dmSkeleton;
  if (mode == "hetero") return dmHeteroOnly;
  if (mode == "all") return dmAllAtoms;
  if (mode == "numbers") return dmNumbers;
  throw py::value_error("mode: 'skeleton', 'hetero', 'all' or 'numbers', not '" + mode + "'");
}

void Draw(const Molecule& m, const std::string& path, std::pair<int, int> size, const std::string& mode_name) {
  const auto [w, h] = size;
  // A side outside 17..10000 raises before any drawing.
  if (w < 17 || h < 17 || w > 10000 || h > 10000) throw py::value_error("size: (width, height), each 17..10000 pixels");
  const auto mode = DrawMode(mode_name);
  using namespace QEL_platform;
  TBitmap bmp(w, h);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clWhite);
  c.Brush().SetStyle(bsSolid);
  // The whole bitmap is painted white first, matching the graph's background colour.
  c.FillRect(Rect(0, 0, w, h));
  QEL_ChemGrph::TChemGraph g;
  g.SetSuppressPaint(true);
  g.SetColorBakG(clWhite);
  g.Structure().CopyFrom(m.T());
  // A margin for the labels; bonds at most an eighth of the smaller side,
  // so that small molecules are not blown up.
  const int32_t margin = std::min(8, std::min(w, h) / 10);
  // For 300 by 300, margin = min(8, 30) = 8 and the bond limit is max(12, 37) = 37; for 100 by 40,
  // the margin is 4 and the limit 12.
  g.ShowMoleculeInABox(c, mode, margin, margin, w - margin, h - margin, std::max(12, std::min(w, h) / 8));
  bmp.SaveToFile(path);
}

// Keeps the input text beside the parsed record for __repr__.
struct Formula {
  QEL_cform::TFormulaRec f;
  std::string text;
};

}  // namespace

void BindChem(py::module_& m) {
  using namespace pybind11::literals;
  atom_type = MakeRecordType(m, "Atom", {"symbol", "number", "charge", "isotope", "x", "y", "z"},
                             "An atom of a Molecule: element symbol ('*' for none), atomic number, formal charge, "
                             "isotope mass number (0 for the natural mixture) and coordinates.");
  bond_type = MakeRecordType(m, "Bond", {"a", "b", "order"},
                             "A bond of a Molecule between atoms a < b (0-based indices into atoms) with its "
                             "MDL bond type (1 single, 2 double, 3 triple, 4 aromatic).");

  py::class_<Molecule>(m, "Molecule",
                       "A chemical structure (at most 63 atoms) with the data items of its SD record. Immutable:\n"
                       "a Molecule may be shared between threads and is pickled as its SD record text.")
      .def_property_readonly("name", [](const Molecule& x) { return x.T().StrucName(); },
                             "The structure's name (the first line of its record).")
      .def_property_readonly("record", [](const Molecule& x) { return x.record; },
                             "The 1-based number of its record in the file it was read from.")
      .def_property_readonly("formula", [](const Molecule& x) { return QEL_cform::HillFormula(x.Formula()); },
                             "The molecular formula in Hill order, implicit hydrogens included.")
      .def_property_readonly("avg_mass", [](const Molecule& x) { return QEL_cform::ChemMolWgt(x.Formula()); },
                             "Average molecular mass (g/mol) from the standard atomic weights.")
      .def_property_readonly("mono_mass", [](const Molecule& x) { return QEL_cform::ExactMolWgt(x.Formula()); },
                             "Monoisotopic mass (u) from the masses of the most abundant isotopes.")
      .def_property_readonly("rings", [](const Molecule& x) { return x.T().RingsInMolecule(); },
                             "The number of rings (the cyclomatic number).")
      .def_property_readonly("charge", &Molecule::Charge, "The sum of the formal charges.")
      .def_property_readonly("atoms", &Molecule::Atoms, "The atoms as a list of Atom records.")
      .def_property_readonly("bonds", &Molecule::Bonds, "The bonds as a list of Bond records (0-based atoms).")
      .def_property_readonly("coords", &Molecule::Coords, "The atom coordinates as an (n, 3) array.")
      .def_property_readonly("props", &Molecule::Props, "The SD data items as a dict of name to text.")
      .def("__len__", [](const Molecule& x) { return x.T().NAtoms(); }, "The number of atoms.")
      .def("has_substructure", [](const Molecule& x, const Molecule& query, bool bond_types) {
             // The atom mapping filled in by the search is discarded; only the yes/no answer is
             // returned.
             std::array<uint8_t, MaxAtoms> match{};
             // The GIL is released for the search, which reads both tables only through const
             // access.
             py::gil_scoped_release unlocked;
             return x.T().SearchSubStruc(query.T(), match, bond_types);
           },
           "query"_a, py::kw_only(), "bond_types"_a = false,
           "Whether query occurs in this structure as a substructure (atoms by element; bond_types=True also\n"
           "compares bond types). Each atom of the structure matches at most one query atom.")
      .def("draw", &Draw, "path"_a, py::kw_only(), "size"_a = std::pair<int, int>(300, 300), "mode"_a = "hetero",
           "Draw the structure into an image file (PNG, BMP or JPEG by extension) of size (width, height)\n"
           "pixels; mode 'skeleton', 'hetero' (carbon unlabelled), 'all' or 'numbers' (atom numbers).")
      .def("to_sdf", &Molecule::SDText, "The structure and its data items as one SD record (text ending in $$$$).")
      .def_static("from_sdf", &FromSDText, "text"_a, "The first structure of an SD record or molfile text.")
      .def("__repr__", [](const Molecule& x) {
        // Computes the formula, so a structure whose formula fails makes repr raise as well.
        return "<qel.chem.Molecule '" + x.T().StrucName() + "' " + QEL_cform::HillFormula(x.Formula()) + ">";
      })
      .def(py::pickle([](const Molecule& x) { return py::make_tuple(x.SDText(), x.record); },
                      [](py::tuple t) {
                        // Unpickling reparses the SD text, then restores the record number that
                        // FromSDText set to 1.
                        Molecule x = FromSDText(t[0].cast<std::string>());
                        x.record = t[1].cast<int32_t>();
                        return x;
                      }));

  // __exit__ returns nothing, so an exception inside a with block still propagates after the
  // close.
  py::class_<SDReader>(m, "SDReader",
                       "An iterator over the records of an SD file, yielding Molecule objects; a context manager\n"
                       "that closes the file. Records are handed out once even when threads share the reader.")
      .def("__iter__", [](py::object self) { return self; }, "The reader itself.")
      .def("__next__", &SDReader::Next, "The next Molecule; qel.ChemError for a refused record (errors='raise').")
      .def("__enter__", [](py::object self) { return self; }, "The reader itself.")
      .def("__exit__", [](SDReader& r, py::args) { r.Close(); }, "Close the file.")
      .def("close", &SDReader::Close, "Close the file; iteration then ends.");

  // The reader is returned as a unique_ptr, so Python takes ownership of it.
  m.def("read_sdf", &ReadSdf, "path"_a, py::kw_only(), "errors"_a = "raise",
        "Iterate over the structures of an SD file (or molfile): an SDReader yielding Molecule objects.\n"
        "errors='raise' raises qel.ChemError naming the record a structure is refused for (and ends the\n"
        "iteration); errors='skip' passes over it. qel.FileError when the file is missing.");
  m.def("parse_sdf", &ParseSdf, "text"_a, py::kw_only(), "errors"_a = "raise",
        "As read_sdf, over SD records held in a str or bytes (a chunk of a larger file, say).");

  // __eq__ compares only the parsed records, never the kept text.
  py::class_<Formula>(m, "Formula",
                      "A molecular formula parsed from text such as 'C6H12O6', '(CH3)2O', '[13C]H4' or 'C5H5N.HCl'.")
      .def(py::init([](const std::string& text) { return Formula{QEL_cform::ParseFormula(text), text}; }), "text"_a,
           "Parse the formula; qel.ChemError names the position of what cannot be read.")
      .def_property_readonly("mono_mass", [](const Formula& f) { return QEL_cform::ExactMolWgt(f.f); },
                             "Monoisotopic mass (u).")
      .def_property_readonly("avg_mass", [](const Formula& f) { return QEL_cform::ChemMolWgt(f.f); },
                             "Average molecular mass (g/mol).")
      .def_property_readonly("nominal_mass", [](const Formula& f) { return QEL_cform::NominalMolWgt(f.f); },
                             "Nominal mass: the sum of the mass numbers.")
      .def_property_readonly("hill", [](const Formula& f) { return QEL_cform::HillFormula(f.f); },
                             "The formula in Hill order.")
      .def_property_readonly("counts", [](const Formula& f) {
             py::dict d;
             // Entries are walked in the formula record's order; an element listed more than once
             // has its counts added, so H entries of 5 and 1 give 'H': 6.
             for (int32_t i = 0; i < f.f.NAtoms; ++i) {
               std::string key = QEL_CData::CElemSymb(f.f.AtNum[i]);
               // The parser records every element with its mass number; only
               // an isotope other than the element's nominal one is labelled.
               const int32_t z = f.f.AtNum[i], a = f.f.AtWgt[i];
               // If IntAtWeight(6) is 12, a carbon entry with mass number 13 becomes '[13C]' while
               // one with 12 stays 'C'.
               if (a != 0 && a != QEL_CData::IntAtWeight(z)) key = "[" + std::to_string(a) + key + "]";
               const int prev = d.contains(key) ? d[py::str(key)].cast<int>() : 0;
               d[py::str(key)] = prev + f.f.AtCnt[i];
             }
             return d;
           },
           "Atom counts by element symbol (an isotope other than the nominal one as '[13C]').")
      .def("__str__", [](const Formula& f) { return QEL_cform::HillFormula(f.f); }, "The formula in Hill order.")
      .def("__repr__", [](const Formula& f) { return "qel.chem.Formula('" + f.text + "')"; })
      .def("__eq__", [](const Formula& a, const Formula& b) { return QEL_cform::CompareFormulas(a.f, b.f) == 0; },
           py::is_operator(), "Equal when both count the same atoms (in any order).");
}

}  // namespace qel_python
