// Dictionary compression of chemical names.
#include <qel/chem/cdata/cdata.h>

#include <qel/base/stringl/stringl_case.h>

namespace QEL_CData {

namespace {

constexpr int kFirstCode = 128;
constexpr int kFragmentCount = 128;
// Marks the next byte as a literal character (one of 128..255 or itself).
constexpr char kEscape = '\x1B';

// Longest first, so that longer fragments win over the shorter ones they
// contain; fragment k is coded by byte 127 + k.
const char* const kFragments[kFragmentCount] = {
    "benzoyl", "deutero", "methoxy", "hydroxy", "bicyclo", "aldehyd", "phospho", "carboxy",
    "mercapt", "salicyl", "benzyl", "methyl", "propyl", "naphth", "ethoxy", "sulfid", "phenyl",
    "acetyl", "formyl", "anthra", "chinon", "pentyl", "heptyl", "saeure", "nitril", "nitrid",
    "phosph", "sulfon", "pyrrol", "phthal", "styrol", "erythr", "butyl", "ethyl", "indol", "nitro",
    "amino", "chlor", "ether", "fluor", "allyl", "tetra", "penta", "hepta", "furan", "hydro",
    "cyano", "hexyl", "octyl", "epoxy", "cyclo", "ester", "inden", "pyren", "lacto", "menth",
    "silic", "quino", "piper", "malon", "stear", "xanth", "xylol", "vinyl", "ortho", "ammon",
    "thren", "alpha", "gamma", "gluc", "brom", "imid", "mono", "hexa", "octa", "nona", "deca",
    "glyc", "thio", "carb", "oxim", "dien", "semi", "acid", "tolu", "tert", "anil", "para", "meta",
    "acet", "pyri", "oxid", "amid", "amin", "phen", "benz", "oxal", "keto", "prop", "tere", "prog",
    "terp", "quin", "meth", "imin", "fruc", "ilid", "hydr", "beta", "oxy", "per", "ose", "oyl",
    "iod", "lin", "sil", "tri", "iso", "oxo", "bis", "azo", "yl", "on", "en", "an", "ol", "di",
    "in",
};

bool NeedsEscape(unsigned char c) { return c >= kFirstCode || c == uint8_t(kEscape); }

}  // namespace

std::string NameFragment(int32_t Code) {
  if (Code < kFirstCode || Code >= kFirstCode + kFragmentCount) return "";
  return kFragments[Code - kFirstCode];
}

std::string CompressChemName(const std::string& Name) {
  std::string text;
  text.reserve(Name.size());
  for (char c : QEL_stringl::AnsiLowerCase(Name)) {
    if (NeedsEscape(static_cast<unsigned char>(c))) text += kEscape;
    text += c;
  }
  // Fragments are plain letters, so they never match inside an escape pair
  // or across a code byte put in before.
  for (int k = 0; k < kFragmentCount; ++k) {
    const std::string fragment = kFragments[k];
    const char code = static_cast<char>(kFirstCode + k);
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
      text.replace(at, fragment.size(), 1, code);
  }
  return text;
}

std::string DeCompressChemName(const std::string& Compressed) {
  std::string name;
  name.reserve(Compressed.size() * 3);
  for (size_t i = 0; i < Compressed.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Compressed[i]);
    if (c == uint8_t(kEscape) && i + 1 < Compressed.size()) {
      name += Compressed[++i];
    } else if (c >= kFirstCode) {
      name += kFragments[c - kFirstCode];
    } else {
      name += char(c);
    }
  }
  return name;
}

}  // namespace QEL_CData
