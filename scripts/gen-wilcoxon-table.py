#!/usr/bin/env python3
"""Critical values of the Wilcoxon signed-rank statistic, n = 8..100, counted
exactly: the number of subsets of {1..n} with rank sum w is the coefficient
of q^w in prod (1 + q^k). For each two-sided level a the critical value is
the largest w with P(W <= w) <= a/2 (0 when even w = 0 is too likely), as in
the usual tables. Prints the C++ rows kept in qel/math/statis/stattables.cpp."""
from fractions import Fraction

LEVELS = [Fraction(1, 10), Fraction(1, 20), Fraction(1, 50), Fraction(1, 100), Fraction(1, 1000)]


def counts(n):
    c = [1]
    for k in range(1, n + 1):
        new = c + [0] * k
        for w, v in enumerate(c):
            new[w + k] += v
        c = new
    return c


def row(n):
    c = counts(n)
    total = 2 ** n
    out = []
    for a in LEVELS:
        cum, crit = 0, 0
        for w, v in enumerate(c):
            cum += v
            if Fraction(cum, total) <= a / 2:
                crit = w
            else:
                break
        out.append(crit)
    return out


if __name__ == "__main__":
    for n in range(8, 101):
        print("    {%s},  // n = %d" % (", ".join(str(v) for v in row(n)), n))
