// Formula records: the component scanner, group handling, writing, masses
// and comparison.
#include <qel/chem/cform/formula.h>

#include <algorithm>
#include <vector>

#include <qel/base/streams/streams_scan.h>
#include <qel/chem/cdata/cdata.h>

namespace QEL_cform {

using QEL_CData::AtomicNumber;
using QEL_CData::CElemSymb;
using QEL_CData::IntAtWeight;
using QEL_CData::kCarbon;
using QEL_CData::kHydrogen;
using QEL_CData::MaxAtomicNumber;

bool AddComponent(TFormulaRec& Formula, int32_t Z, int32_t Weight, int32_t Count) {
  if (Formula.NAtoms < 0 || Formula.NAtoms >= MaxFormulaComponents) return false;
  if (Z < 1 || Z > MaxAtomicNumber || Weight < 1 || Weight > MaxIsotopeMass) return false;
  if (Count < 0 || Count > MaxComponentCount) return false;
  const size_t k = size_t(Formula.NAtoms++);
  Formula.AtNum[k] = uint8_t(Z);
  Formula.AtWgt[k] = uint16_t(Weight);
  Formula.AtCnt[k] = uint16_t(Count);
  return true;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '.' || c == '\t'; }
std::string Position(size_t index) { return " at position " + std::to_string(index + 1); }

// Adds a digit to a decimal that saturates just above Limit, so that any
// number of digits is read without overflow and still recognised as too big.
void AddDigit(int64_t& value, char digit, int64_t limit) {
  value = std::min(value * 10 + (digit - '0'), limit + 1);
}

// Z of a symbol written with correct case; "D" counts as hydrogen.
int32_t ExactSymbol(const std::string& symbol) { return symbol == "D" ? 1 : AtomicNumber(symbol); }

// Z of a symbol in any case; "D" counts as hydrogen.
int32_t SymbolIgnoringCase(std::string symbol) {
  for (char& c : symbol)
    if (IsLower(c)) c = char(c - 'a' + 'A');
  if (symbol == "D") return 1;
  for (int32_t z = 1; z <= MaxAtomicNumber; ++z) {
    std::string s = CElemSymb(z);
    for (char& c : s)
      if (IsLower(c)) c = char(c - 'a' + 'A');
    if (s == symbol) return z;
  }
  return 0;
}

struct TComponent {
  int32_t Z = 0, Weight = 0, Count = 1;
};

enum class TScan { Component, Nothing, Error };

// Reads one component from Text starting at Pos (0-based) and leaves Pos on
// the start of what follows. A small state machine: mass digits, symbol
// letters and count digits, with blanks, "," and "." ending a part. It
// stops without consuming at "(", ")" and, once a component has begun, at
// "["; Nothing means it reached one of these or the end before a component
// began.
TScan ScanComponent(const std::string& Text, size_t& Pos, TComponent& Out, std::string& Error) {
  enum { sStart, sMass, sAfterMass, sSymbol, sAfterSymbol, sCount } state = sStart;
  int64_t mass = 0, count = 0;
  bool has_mass = false, has_count = false;
  std::string letters;
  std::vector<size_t> letter_at;
  size_t start = Pos;
  const size_t n = Text.size();
  for (; Pos < n; ++Pos) {
    const char c = Text[Pos];
    // Brackets end a component; so does a sign, which the next call skips
    // as a charge.
    if (c == '(' || c == ')' || (state != sStart && state != sMass && (c == '[' || c == '+' || c == '-'))) break;
    const bool digit = IsDigit(c), letter = IsLetter(c), separator = IsSeparator(c);
    if (state == sStart) {
      start = Pos;
      if (c == '+' || c == '-') {
        // A charge ("+", "-", "+2"): skipped with its number.
        while (Pos + 1 < n && IsDigit(Text[Pos + 1])) ++Pos;
        continue;
      }
      if (digit) {
        state = sMass;
      } else if (letter) {
        state = sSymbol;
      } else {
        continue;
      }
    }
    bool done = false;
    switch (state) {
      case sMass:
        if (digit) {
          AddDigit(mass, c, MaxIsotopeMass), has_mass = true;
        } else if (c == '+' || c == '-') {
          // A charge written after its number ("2+"): no component.
          state = sStart;
          has_mass = false;
          mass = 0;
        } else if (letter) {
          state = sSymbol;
        } else if (separator) {
          state = sAfterMass;
        }
        break;
      case sAfterMass:
        if (letter) {
          state = sSymbol;
        } else if (digit) {
          done = true;
        }
        break;
      case sSymbol:
        if (digit) {
          state = sCount;
        } else if (separator) {
          state = sAfterSymbol;
        }
        break;
      case sAfterSymbol:
        if (letter) {
          done = true;
        } else if (digit) {
          state = sCount;
        }
        break;
      case sCount:
        if (letter || separator) done = true;
        break;
      case sStart:
        break;
    }
    if (done) break;
    if (state == sSymbol && letter) {
      letters += c;
      letter_at.push_back(Pos);
    } else if (state == sCount && digit) {
      AddDigit(count, c, MaxComponentCount), has_count = true;
    }
  }
  if (state == sStart) return TScan::Nothing;
  if (letters.empty()) {
    Error = "isotope mass without element symbol" + Position(start);
    return TScan::Error;
  }
  // Split the letters at capitals; when every piece is a symbol as written,
  // the first piece is this component and the next one starts the next.
  std::vector<size_t> pieces;  // index into letters of each piece's capital
  bool as_written = IsUpper(letters[0]);
  for (size_t i = 0; as_written && i < letters.size(); ++i)
    if (IsUpper(letters[i])) pieces.push_back(i);
  for (size_t p = 0; as_written && p < pieces.size(); ++p) {
    const size_t end = p + 1 < pieces.size() ? pieces[p + 1] : letters.size();
    as_written = ExactSymbol(letters.substr(pieces[p], end - pieces[p])) != 0;
  }
  std::string symbol = letters;
  if (as_written && pieces.size() > 1) {
    symbol = letters.substr(0, pieces[1]);
    Pos = letter_at[pieces[1]];
    has_count = false;
  }
  Out.Z = as_written ? ExactSymbol(symbol) : SymbolIgnoringCase(symbol);
  if (Out.Z == 0) {
    Error = "unknown element symbol \"" + symbol + "\"" + Position(letter_at[0]);
    return TScan::Error;
  }
  if (has_mass && (mass < 1 || mass > MaxIsotopeMass)) {
    Error = "isotope mass " + (mass > MaxIsotopeMass ? "above " + std::to_string(MaxIsotopeMass) : std::string("0")) +
            Position(start);
    return TScan::Error;
  }
  const bool deuterium = symbol == "D" || symbol == "d";
  Out.Weight = has_mass ? int32_t(mass) : deuterium ? 2 : IntAtWeight(Out.Z);
  if (has_count && count > MaxComponentCount) {
    Error = "count above " + std::to_string(MaxComponentCount) + Position(start);
    return TScan::Error;
  }
  Out.Count = has_count ? int32_t(count) : 1;
  return TScan::Component;
}

// The count after a group's ")" at Pos (0-based, just past the ")"): the
// number there, or 1 when none follows. Leaves Pos after the number.
bool ReadGroupCount(const std::string& Text, size_t& Pos, int64_t& Count, std::string& Error) {
  size_t q = Pos;
  while (q < Text.size() && Text[q] == ' ') ++q;
  if (q < Text.size() && Text[q] == '+') ++q;
  if (q < Text.size() && Text[q] == '-' && q + 1 < Text.size() && IsDigit(Text[q + 1])) {
    Error = "negative group count" + Position(q);
    return false;
  }
  if (q >= Text.size() || !IsDigit(Text[q])) {
    Count = 1;
    return true;
  }
  int pos = int(Pos) + 1;
  Count = QEL_streams::ScanDecimal(Text, pos);
  Pos = size_t(pos - 1);
  return true;
}

// The index of the ")" that closes the "(" at Open, or npos.
size_t ClosingParenthesis(const std::string& Text, size_t Open) {
  int depth = 0;
  for (size_t i = Open; i < Text.size(); ++i) {
    if (Text[i] == '(') ++depth;
    if (Text[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

bool Parse(const std::string& Text, bool AllowGroups, TFormulaRec& Formula, std::string& Error) {
  std::vector<int64_t> multipliers{1};
  size_t pos = 0;
  for (;;) {
    TComponent c;
    const TScan scan = ScanComponent(Text, pos, c, Error);
    if (scan == TScan::Error) return false;
    if (scan == TScan::Component) {
      const int64_t count = c.Count * multipliers.back();
      if (count > MaxComponentCount) {
        Error = "count of " + CElemSymb(c.Z) + " above " + std::to_string(MaxComponentCount) + Position(pos - 1);
        return false;
      }
      if (Formula.NAtoms >= MaxFormulaComponents) {
        Error = "more than " + std::to_string(MaxFormulaComponents) + " components" + Position(pos - 1);
        return false;
      }
      if (!AddComponent(Formula, c.Z, c.Weight, int32_t(count))) {
        Error = "invalid component " + CElemSymb(c.Z) + Position(pos - 1);
        return false;
      }
      continue;
    }
    if (pos >= Text.size()) break;
    if (!AllowGroups) {
      Error = "parentheses are not allowed here" + Position(pos);
      return false;
    }
    if (Text[pos] == '(') {
      const size_t close = ClosingParenthesis(Text, pos);
      if (close == std::string::npos) {
        Error = "\"(\" without \")\"" + Position(pos);
        return false;
      }
      size_t after = close + 1;
      int64_t count = 1;
      if (!ReadGroupCount(Text, after, count, Error)) return false;
      // Saturate just above the largest count so deep nesting cannot overflow.
      multipliers.push_back(std::min<int64_t>(multipliers.back() * count, MaxComponentCount + 1));
      ++pos;
    } else {  // ")"
      if (multipliers.size() == 1) {
        Error = "\")\" without \"(\"" + Position(pos);
        return false;
      }
      multipliers.pop_back();
      ++pos;
      int64_t ignored = 0;
      if (!ReadGroupCount(Text, pos, ignored, Error)) return false;
    }
  }
  return true;
}

}  // namespace

bool TryParseFormula(const std::string& Text, bool AllowGroups, TFormulaRec& Formula, std::string& Error) {
  TFormulaRec parsed;
  if (!Parse(Text, AllowGroups, parsed, Error)) return false;
  Formula = parsed;
  return true;
}

TFormulaRec ParseFormula(const std::string& Text, bool AllowGroups) {
  TFormulaRec formula;
  std::string error;
  if (!TryParseFormula(Text, AllowGroups, formula, error)) throw EQELCFormError("ParseFormula: " + error);
  return formula;
}

bool TryAppendFormula(TFormulaRec& Formula, const std::string& Text, std::string& Error) {
  TFormulaRec result = Formula;
  if (!Parse(Text, false, result, Error)) return false;
  Formula = result;
  return true;
}

void AppendFormula(TFormulaRec& Formula, const std::string& Text) {
  std::string error;
  if (!TryAppendFormula(Formula, Text, error)) throw EQELCFormError("AppendFormula: " + error);
}

// ---------------------------------------------------------------------------

std::string ChemElem(int32_t Z, int32_t Weight, int32_t Mode, int32_t Count) {
  if (Z < 1 || Z > MaxAtomicNumber || Count <= 0) return "";
  std::string text;
  if (Mode == 1) text = std::to_string(Weight);
  text += Z == kHydrogen && Weight == 2 ? "D" : CElemSymb(Z);
  if (Count > 1) text += std::to_string(Count);
  return text;
}

std::string FormulaAsString(const TFormulaRec& Formula, int32_t Mode) {
  std::string text;
  size_t open_symbol = std::string::npos;  // the end of a last symbol written without count
  for (int32_t k = 0; k < Formula.NAtoms; ++k) {
    const std::string item =
        ChemElem(Formula.AtNum[size_t(k)], Formula.AtWgt[size_t(k)], Mode, Formula.AtCnt[size_t(k)]);
    if (!item.empty()) {
      // "23Na 35Cl" would read as Na35 Cl: a symbol followed by a mass
      // number gets its count of 1 written out.
      if (Mode == 1 && open_symbol != std::string::npos) text.insert(open_symbol, "1");
      text += item;
      open_symbol = Formula.AtCnt[size_t(k)] == 1 ? text.size() : std::string::npos;
    }
    text += ' ';
  }
  return text;
}

namespace {

struct TBalance {
  int32_t Z, Weight;
  int64_t Count;
};

// Components merged by element and mass number, in first-seen order.
std::vector<TBalance> Merged(const TFormulaRec& Formula) {
  std::vector<TBalance> list;
  for (int32_t k = 0; k < Formula.NAtoms; ++k) {
    const int32_t z = Formula.AtNum[size_t(k)], w = Formula.AtWgt[size_t(k)];
    auto it = std::find_if(list.begin(), list.end(), [&](const TBalance& b) { return b.Z == z && b.Weight == w; });
    if (it == list.end()) {
      list.push_back({z, w, Formula.AtCnt[size_t(k)]});
    } else {
      it->Count += Formula.AtCnt[size_t(k)];
    }
  }
  return list;
}

}  // namespace

std::string HillFormula(const TFormulaRec& Formula) {
  std::vector<TBalance> parts = Merged(Formula);
  bool carbon = false;
  for (const TBalance& p : parts) carbon = carbon || (p.Z == kCarbon && p.Count > 0);
  auto rank = [carbon](const TBalance& p) { return carbon && p.Z == kCarbon ? 0 : carbon && p.Z == kHydrogen ? 1 : 2; };
  std::stable_sort(parts.begin(), parts.end(), [&](const TBalance& a, const TBalance& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (a.Z != b.Z) return CElemSymb(a.Z) < CElemSymb(b.Z);
    const bool a_plain = a.Weight == IntAtWeight(a.Z), b_plain = b.Weight == IntAtWeight(b.Z);
    if (a_plain != b_plain) return a_plain;
    return a.Weight < b.Weight;
  });
  std::string text;
  for (const TBalance& p : parts) {
    if (p.Count <= 0) continue;
    if (p.Weight == IntAtWeight(p.Z)) {
      text += CElemSymb(p.Z);
    } else if (p.Z == kHydrogen && p.Weight == 2) {
      text += "D";
    } else {
      text += "[" + std::to_string(p.Weight) + CElemSymb(p.Z) + "]";
    }
    if (p.Count > 1) text += std::to_string(p.Count);
  }
  return text;
}

// ---------------------------------------------------------------------------

double ComponentExactMass(int32_t Z, int32_t Weight) {
  if (Weight == IntAtWeight(Z)) return QEL_CData::ExactAtWeight(Z);
  const double isotope = QEL_CData::IsotopeMass(Z, Weight);
  // An isotope no evaluation lists is still best described by its mass number.
  return isotope > 0 ? isotope : double(Weight);
}

double ComponentChemMass(int32_t Z, int32_t Weight) {
  if (Weight != IntAtWeight(Z)) return ComponentExactMass(Z, Weight);
  const double average = QEL_CData::ChemAtWeight(Z);
  return average > 0 ? average : QEL_CData::ExactAtWeight(Z);
}

int32_t NominalMolWgt(const TFormulaRec& Formula) {
  int32_t sum = 0;
  for (int32_t k = 0; k < Formula.NAtoms; ++k) sum += Formula.AtWgt[size_t(k)] * Formula.AtCnt[size_t(k)];
  return sum;
}

double ExactMolWgt(const TFormulaRec& Formula) {
  double sum = 0;
  for (int32_t k = 0; k < Formula.NAtoms; ++k)
    sum += ComponentExactMass(Formula.AtNum[size_t(k)], Formula.AtWgt[size_t(k)]) * Formula.AtCnt[size_t(k)];
  return sum;
}

double ChemMolWgt(const TFormulaRec& Formula) {
  double sum = 0;
  for (int32_t k = 0; k < Formula.NAtoms; ++k)
    sum += ComponentChemMass(Formula.AtNum[size_t(k)], Formula.AtWgt[size_t(k)]) * Formula.AtCnt[size_t(k)];
  return sum;
}

int32_t CompareFormulas(const TFormulaRec& This, const TFormulaRec& Other) {
  if (This.NAtoms <= 0 || Other.NAtoms <= 0) return -2;
  std::vector<TBalance> balance = Merged(This);
  for (int32_t k = 0; k < Other.NAtoms; ++k) {
    const int32_t z = Other.AtNum[size_t(k)], w = Other.AtWgt[size_t(k)];
    auto it = std::find_if(balance.begin(), balance.end(), [&](const TBalance& b) { return b.Z == z && b.Weight == w; });
    if (it == balance.end()) {
      balance.push_back({z, w, -int64_t(Other.AtCnt[size_t(k)])});
    } else {
      it->Count -= Other.AtCnt[size_t(k)];
    }
  }
  bool positive = false, negative = false;
  for (const TBalance& b : balance) {
    positive = positive || b.Count > 0;
    negative = negative || b.Count < 0;
  }
  if (!positive && !negative) return 0;
  if (!positive) return 2;
  if (!negative) return 1;
  return -1;
}

}  // namespace QEL_cform
