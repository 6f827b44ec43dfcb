// Enumeration of k-subsets and of permutations in place, in byte arrays
// whose byte 0 holds the length (so at most 255 elements).
#pragma once

#include <qel/base/qelbase/qelbase.h>

namespace QEL_dstruct {

// Comb[0] = k, Comb[1..k] an ascending k-subset of 1..N (N <= 255), the first
// one being 1, 2, ..., k. Steps to the next subset in lexicographic order
// (for k = 2, N = 4: 12, 13, 14, 23, 24, 34) and returns true; returns false
// and leaves Comb unchanged after the last subset, or when k = 0, k > N,
// N > 255 or Comb holds fewer than k + 1 bytes.
bool NextCombination(QEL_qelbase::TBytes& Comb, int N);

// Perm[0] = n, Perm[1..n] a permutation of 1..n. Starting from the identity,
// repeated calls visit all n! permutations (for n = 3: 123, 213, 231, 132,
// 312, 321), each differing from the previous by one adjacent exchange or one
// rotation; returns false and leaves Perm unchanged after the last, or when
// Perm is not a permutation this order can reach.
bool NextPermutation(QEL_qelbase::TBytes& Perm);

}  // namespace QEL_dstruct
