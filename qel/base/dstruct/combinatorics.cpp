#include <qel/base/dstruct/combinatorics.h>

#include <algorithm>

namespace QEL_dstruct {

bool NextCombination(QEL_qelbase::TBytes& Comb, int N) {
  if (Comb.empty()) return false;
  const int k = Comb[0];
  if (k == 0 || k > N || N > 255 || Comb.size() < size_t(k) + 1) return false;
  int p = k;
  while (p >= 1 && Comb[size_t(p)] >= N - k + p) --p;
  if (p == 0) return false;
  ++Comb[size_t(p)];
  for (int j = p + 1; j <= k; ++j) Comb[size_t(j)] = uint8_t(Comb[size_t(j - 1)] + 1);
  return true;
}

// Level a moves the value w = n - a + 1 rightwards through positions 1..a,
// one exchange per call. When w has reached position a, the next lower level
// takes one step on positions 1..a - 1 and w jumps back to position 1.
// Nothing is written until the deepest level that can step is found, so a
// false result leaves Perm as it was.
bool NextPermutation(QEL_qelbase::TBytes& Perm) {
  if (Perm.empty()) return false;
  const int n = Perm[0];
  if (Perm.size() < size_t(n) + 1) return false;
  uint8_t* p = Perm.data();  // p[1..n]
  int a = n;
  int q = 0;
  for (; a >= 2; --a) {
    const int w = n - a + 1;
    q = 0;
    for (int i = 1; i <= a; ++i)
      if (p[i] == w) {
        q = i;
        break;
      }
    if (q == 0) return false;  // not reachable from the identity
    if (q != a) break;
  }
  if (a < 2) return false;
  std::swap(p[q], p[q + 1]);
  for (int level = a + 1; level <= n; ++level) {
    // That level's value still sits at position level: positions 1..level-1
    // move right by one and it goes first.
    std::rotate(p + 1, p + level, p + level + 1);
  }
  return true;
}

}  // namespace QEL_dstruct
