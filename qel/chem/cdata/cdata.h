// Element data of the chemistry library: symbols, names, weights, van der
// Waals radii, electron configurations and periodic-table positions of the
// elements 1 (H) to 103 (Lr); the masses of their isotopes; CAS registry
// numbers; and the dictionary compression of chemical names.
//
// Everything here is a free function over constant tables: no state, no
// errors. Arguments outside the table give 0 or an empty string.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_CData {

// The highest atomic number the tables hold.
inline constexpr int32_t MaxAtomicNumber = 103;

// Atomic numbers of the elements the chemistry code singles out by name
// (valence rules, fragment classes, labels, formula order).
inline constexpr int32_t kHydrogen = 1;
inline constexpr int32_t kBoron = 5;
inline constexpr int32_t kCarbon = 6;
inline constexpr int32_t kNitrogen = 7;
inline constexpr int32_t kOxygen = 8;
inline constexpr int32_t kFluorine = 9;
inline constexpr int32_t kSilicon = 14;
inline constexpr int32_t kPhosphorus = 15;
inline constexpr int32_t kSulfur = 16;
inline constexpr int32_t kChlorine = 17;
inline constexpr int32_t kGermanium = 32;
inline constexpr int32_t kArsenic = 33;
inline constexpr int32_t kBromine = 35;
inline constexpr int32_t kTin = 50;
inline constexpr int32_t kIodine = 53;

// ---------------------------------------------------------------------------
// The element table.
//
// The weights are the library's historical values and are kept as they are,
// because stored results and the formula searches depend on them: the exact
// weight is the mass of the element's most abundant isotope to about 1e-6 u
// (older mass evaluation; below 1e-4 u for the elements with stable
// isotopes), the chemical weight is an average atomic weight of the late
// 1960s (within 0.035 u of current standard weights, Ti and Os differing
// most); 0 means no value is held (elements without stable isotopes). Names are
// lower case and spelled as the library always spelled them, including
// "litium", "flourine", "vanadin", "prometium" and "actinum".

std::string CElemSymb(int32_t Z);
std::string CElemName(int32_t Z);
// The Z whose symbol equals Symbol exactly (case-sensitive); 0 if none.
int32_t AtomicNumber(const std::string& Symbol);
int32_t IntAtWeight(int32_t Z);     // nominal weight (mass number)
double ExactAtWeight(int32_t Z);    // monoisotopic weight
double ChemAtWeight(int32_t Z);     // average weight, 0 when none is held
int32_t NumOuterElectrons(int32_t Z);
// Radius in angstrom for Z in 1..53; 0 where none is known and outside.
double VDWRadius(int32_t Z);

// The short electron configuration, with a noble-gas core, e.g. "[He] 2s2 2p2".
std::string ShortElectronConfig(int32_t Z);
// The configuration with the noble-gas core written out, e.g. "1s2 2s2 2p2";
// configurations without a core are returned unchanged.
std::string FullElectronConfig(int32_t Z);

// The cell of Z in an 18-column, 9-row periodic table (both 0-based):
// periods in rows 0..6, lanthanides Ce..Lu in row 7 and actinides Th..Lr in
// row 8, columns 4..17. Both 0 outside 1..103.
void PerSysCoord(int32_t Z, int32_t& Column, int32_t& Row);

// ---------------------------------------------------------------------------
// Isotope masses.
//
// The mass in u of the isotope with mass number A of element Z, from the
// public atomic-mass evaluation of 1995 (relative uncertainty about 1e-9 for
// stable isotopes); 0 for an isotope the evaluation does not list. Mass
// numbers run up to 263 (element 103).
double IsotopeMass(int32_t Z, int32_t A);

// ---------------------------------------------------------------------------
// CAS registry numbers.
//
// A CAS number is held as one integer, the check digit last: 7732-18-5
// (water) is 7732185. The check digit is the sum of the other digits, from
// right to left multiplied by 1, 2, 3, ..., modulo 10.

// True when the check digit fits; a single-digit number only when it is 0;
// negative numbers never.
bool CheckCASNr(int32_t Number);
// The hyphenated form, at least 4 digits: 58082 gives "58-08-2", 58 gives
// "0-05-8". Negative numbers give "".
std::string FormatCASNr(int32_t Number);
// Reads a hyphenated CAS number (blanks around it allowed): the text must
// hold exactly two "-", three characters apart, the second right before the
// last character, and digits otherwise. Returns CheckCASNr of the number, or
// false without setting Number when the text is malformed.
[[nodiscard]] bool ConvertStrToCASNr(const std::string& Text, int32_t& Number);

// ---------------------------------------------------------------------------
// Chemical-name compression.
//
// A fixed dictionary of 128 name fragments (at most 7 letters, longest
// first) is coded as the bytes 128..255. Compression lower-cases the name
// (Windows-1252 letters included) and replaces fragments, longest first, by
// their byte; typical names shrink to one half or less. A character of the
// name that is itself 128 or above, and the escape byte 0x1B, are written as
// 0x1B followed by the character, so Latin-1 letters survive the round trip;
// names of plain ASCII compress exactly as they always have.

// The fragment coded by byte Code (128..255); "" for other values.
std::string NameFragment(int32_t Code);
std::string CompressChemName(const std::string& Name);
// The inverse: the lower-cased name.
std::string DeCompressChemName(const std::string& Compressed);

}  // namespace QEL_CData
