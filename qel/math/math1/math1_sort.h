// Sorting and ordered insertion in plain arrays of doubles, floats and
// 32-bit integers.
//
// SortArray is a comb sort with shrink factor 1.3: passes with gaps n/1.3,
// n/1.3^2, ... down to 1, comparing every pair (i, i + gap) and exchanging
// it when out of order, until a pass with gap 1 exchanges nothing. It sorts
// in place in O(n log n) typical time with no extra storage; it is not
// stable, but equal elements are never exchanged. After every pass it
// reports progress through the process-wide ProcStat counter and
// MathFeedBackProc hook (see base/qelbase/hooks.h). The gap sequence and the
// order of exchanges are fixed, so two runs on the same data exchange the
// same pairs. NaNs are never exchanged; the values between two NaNs are
// sorted among themselves.
//
// The typed forms take a span of positions 0..High. The untyped forms take
// a pointer to the element at position 1 of NumData elements whose type is
// chosen by a TVarKind: rnum and dnum are doubles, snum floats, inum and
// lnum 32-bit integers; Bool and strg are not handled (nothing happens and
// no progress is reported).
#pragma once

#include <cstdint>
#include <span>

#include <qel/base/qelbase/qelbase.h>

namespace QEL_math1 {

using QEL_qelbase::TVarKind;

void SortArray(std::span<double> Data, bool Ascending);
void SortArray(std::span<float> Data, bool Ascending);
void SortArray(std::span<int32_t> Data, bool Ascending);
void SortArray(void* Data, int32_t NumData, TVarKind Kind, bool Ascending);

// Inserts Value into an array already sorted in the given order, keeping
// its length (the last element drops out). The position is the first one
// whose element is >= Value (ascending) or <= Value (descending); a value
// beyond the last element is not inserted, nor is a duplicate unless
// AllowDup. Returns the position (0-based) or -1 when nothing was inserted.
int32_t SortIntoArray(std::span<double> Data, double Value, bool Ascending, bool AllowDup);
int32_t SortIntoArray(std::span<float> Data, float Value, bool Ascending, bool AllowDup);
int32_t SortIntoArray(std::span<int32_t> Data, int32_t Value, bool Ascending, bool AllowDup);
// The same on positions 1..NumData; Value points to one element of the
// kind. Returns the 1-based position, or 0 when nothing was inserted.
int32_t SortIntoArray(void* Data, int32_t NumData, TVarKind Kind, const void* Value, bool Ascending, bool AllowDup);

// Inserts Value at Position, moving the elements from there one place up;
// the last element drops out. Nothing happens for a position outside the
// array (0..High, or 1..NumData for the untyped form).
void InsertIntoArray(std::span<double> Data, double Value, int32_t Position);
void InsertIntoArray(std::span<float> Data, float Value, int32_t Position);
void InsertIntoArray(std::span<int32_t> Data, int32_t Value, int32_t Position);
void InsertIntoArray(void* Data, int32_t NumData, TVarKind Kind, const void* Value, int32_t Position);

}  // namespace QEL_math1
