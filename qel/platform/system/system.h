// Number helpers of the classic runtime: rounding, formatted number text, and
// the process-wide uniform random generator.
//
// Round rounds halves to even (Round(2.5) = 2, Round(3.5) = 4), as the
// libraries' round(x) is defined.
//
// Str formats like the classic Str(x:w:d): for d >= 0 fixed-point text with
// exactly d decimals, "-" for negatives and no "+", right-aligned in at least
// w characters (longer text is not cut). Exact halves round away from zero
// (0.125 to two places is "0.13"); every other value rounds to nearest from
// its exact binary value. For d < 0 the exponent form in exactly w characters
// (at least 10): a blank or "-", one digit, ".", w - 9 digits (at least one),
// "E", the exponent sign and four exponent digits, e.g. Str(1.5, 12, -1) =
// " 1.50000E+0000". Infinities and NaNs give "+Inf", "-Inf" and "Nan",
// right-aligned in w.
//
// The random generator is one process-wide instance: a 64-bit state (RandSeed,
// readable and writable, so tests can seed and replay it) advanced by the
// splitmix64 step. Random() draws uniformly from [0, 1) with 53 random bits;
// Random(n) draws an integer uniformly from 0..n-1 without modulo bias (0 for
// n <= 0). It is fast and statistically sound, but not cryptographic.
#pragma once

#include <cstdint>
#include <string>

namespace QEL_platform {

// Halves to even. The argument must lie within the range of int64_t.
int64_t Round(long double x);
// Toward zero.
int64_t Trunc(long double x);

std::string Str(long double x, int width, int decimals);
// The shortest decimal text that reads back as the same double ("nan",
// "inf", "-inf" for the others): the form of every number the libraries and
// the tool write for machines.
std::string ShortestStr(double x);

extern uint64_t RandSeed;
// Seeds RandSeed from the clock and the operating system's entropy.
void Randomize();
double Random();
int32_t Random(int32_t n);

}  // namespace QEL_platform
