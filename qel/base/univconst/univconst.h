// Universal numeric constants.
//
// The uc_ constants are long double (80-bit extended on x86-64) values of the
// decimals below, each given to 17 significant digits: they are the library's
// contract, not the exact mathematical values (uc_e is 2.7182818284590451,
// not e to 64 bits). The "largest" constants are the values the library clamps
// to, slightly below the types' true maxima. The logarithms of the smallest
// Double and Extended are the true logarithms of the stated constants.
//
// uc_LnFactorial[n] is ln(n!) for n = 0..1000 rounded to 15 significant
// digits (generated exactly in decimal arithmetic by scripts/gen-lnfactorial.py).
#pragma once

namespace QEL_univconst {

inline constexpr long double uc_e = 2.7182818284590451L;
inline constexpr long double uc_etom1 = 0.36787944117144233L;
inline constexpr long double uc_lg2 = 0.30102999566398120L;
inline constexpr long double uc_lg5 = 0.69897000433601886L;
inline constexpr long double uc_lge = 0.43429448190325182L;
inline constexpr long double uc_lgPi = 0.49714987269413385L;
inline constexpr long double uc_ln10 = 2.3025850929940459L;
inline constexpr long double uc_ln2 = 0.69314718055994529L;
inline constexpr long double uc_lnPi = 1.1447298858494002L;
inline constexpr long double uc_PiH = 1.5707963267948966L;
inline constexpr long double uc_PiSqr = 9.8696044010893580L;
inline constexpr long double uc_Pitom1 = 0.31830988618379069L;
inline constexpr long double uc_sqrt2 = 1.4142135623730951L;
inline constexpr long double uc_sqrt2pi = 2.5066282746310007L;
inline constexpr long double uc_sqrt2pitom1 = 0.39894228040143270L;
inline constexpr long double uc_GoldenR = 1.6180339887498949L;

// Ranges of the floating-point types: "Real" is the legacy 6-byte real,
// "Single", "Double" and "Extended" the 4-, 8- and 10-byte floats.
inline constexpr long double uc_MinReal = 2.9E-39L;
inline constexpr long double uc_MaxReal = 1.7E+38L;
inline constexpr long double uc_MinSingle = 1.5E-45L;
inline constexpr long double uc_MaxSingle = 3.4E+38L;
inline constexpr long double uc_MinDouble = 4.9406564584124654E-324L;
inline constexpr long double uc_MaxDouble = 1.7E+308L;
inline constexpr long double uc_MinExtended = 3.6451995318824746E-4951L;
inline constexpr long double uc_MaxExtended = 1.1E+4932L;

inline constexpr long double uc_lnMinDouble = -744.44007192138126L;
inline constexpr long double uc_lnMaxDouble = 709.72683689322821L;
inline constexpr long double uc_lnMaxExtended = 11356.444988826437L;
inline constexpr long double uc_lnMinExtended = -11398.805384308301L;
inline constexpr long double uc_lnMinReal = -88.736107889775354L;
inline constexpr long double uc_lnMaxReal = 88.028861784835911L;
inline constexpr long double uc_lnMinSingle = -103.21086407662389L;
inline constexpr long double uc_lnMaxSingle = 88.722008965395858L;

inline constexpr int uc_LnFactorialMax = 1000;
extern const double uc_LnFactorial[uc_LnFactorialMax + 1];

}  // namespace QEL_univconst
