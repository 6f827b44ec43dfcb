#!/usr/bin/python3
"""Reference p-values of the counting-based tests of the statistics module,
written once into data/statis/ and read by qel/math/statis/stattests_test.cpp.

mannwhitney.tsv: samples and p-values of the Mann-Whitney U test on both
sides of every switch between the exact count without ties, the exact count
with ties and the normal approximation. The exact values are counted here
with Python's integers (the Gaussian binomial without ties, the distribution
of the mid-rank sum over all splits with ties) and checked against SciPy's
exact method and its permutation test where SciPy is exact; the normal
approximation is SciPy's asymptotic method (tie and continuity corrections).
Each row also carries the exact value where it can be counted, so the test
sees how far the approximation strays at the switch.

kolmogorov.tsv: P(D_n > D) of the one-sample Kolmogorov-Smirnov statistic
from SciPy's kstwo, at sizes and distances on both sides of the switches of
KSPValue (matrix power, tail exponential, limiting series).

wilcoxon.tsv: exact critical values of the signed-rank statistic (the largest
w with P(W <= w) <= alpha, counted with integers) beside the switch from the
table to counting and from counting to the normal approximation.

Run with Debian's Python: /usr/bin/python3 scripts/gen-rank-test-reference.py
"""
import math
import os
import sys
from fractions import Fraction

import numpy as np
from scipy import stats

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'statis')


def u_counts(n1, n2):
    """Counts of U = 0..n1 n2 without ties: the Gaussian binomial's coefficients."""
    k, N, top = min(n1, n2), n1 + n2, n1 * n2
    c = [1] + [0] * (top + k)
    deg = 0
    for i in range(1, k + 1):
        a = N - k + i
        for u in range(deg + a, a - 1, -1):
            c[u] -= c[u - a]
        deg += a
        for u in range(i, deg + 1):
            c[u] += c[u - i]
        deg -= i
    return c[:top + 1]


def midranks(pooled):
    """Doubled mid-ranks of the pooled values (integers)."""
    order = sorted(range(len(pooled)), key=lambda i: pooled[i])
    r = [0] * len(pooled)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and pooled[order[j + 1]] == pooled[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = i + j + 2
        i = j + 1
    return r


def exact_p(x, y, alternative):
    """Exact p-value over all splits of the pooled sample (ties or not)."""
    n1, n2 = len(x), len(y)
    d = midranks(list(x) + list(y))
    observed = sum(d[:n1])
    if len(set(d)) == len(d):
        # No ties: the doubled rank sum is 2 U + n1 (n1 + 1).
        c = u_counts(n1, n2)
        u = (observed - n1 * (n1 + 1)) // 2
        total = sum(c)
        upper = Fraction(sum(c[u:]), total)
        lower = Fraction(sum(c[:u + 1]), total)
    else:
        # Counts of k-subsets by doubled rank sum, tie groups taken together.
        groups = {}
        for v in d:
            groups[v] = groups.get(v, 0) + 1
        ways = [dict() for _ in range(n1 + 1)]
        ways[0][0] = 1
        for v, t in groups.items():
            new = [dict() for _ in range(n1 + 1)]
            for k in range(n1 + 1):
                for s, w in ways[k].items():
                    for j in range(0, min(t, n1 - k) + 1):
                        key = s + j * v
                        new[k + j][key] = new[k + j].get(key, 0) + w * math.comb(t, j)
            ways = new
        dist = ways[n1]
        total = sum(dist.values())
        mean = Fraction(n1 * (n1 + n2 + 1))
        if alternative == 'greater':
            return Fraction(sum(w for s, w in dist.items() if s >= observed), total)
        dev = abs(observed - mean)
        return Fraction(sum(w for s, w in dist.items() if abs(s - mean) >= dev), total)
    if alternative == 'greater':
        return upper
    return min(Fraction(1), 2 * min(lower, upper))


def fmt(v):
    return repr(float(v))


def sample(rng, n1, n2, shift, tie_step):
    """Two samples, the first shifted; tie_step > 0 rounds values to create ties."""
    x = rng.normal(shift, 1.0, n1)
    y = rng.normal(0.0, 1.0, n2)
    if tie_step:
        x = np.round(x / tie_step) * tie_step
        y = np.round(y / tie_step) * tie_step
        # Quarters and halves are exact in text and in binary.
        x, y = x.round(6), y.round(6)
    else:
        # Distinct values exact in text: ranks of a random permutation.
        order = rng.permutation(n1 + n2)
        pooled = np.concatenate([x, y])
        ranks = np.empty(n1 + n2)
        ranks[np.argsort(pooled)] = np.arange(1, n1 + n2 + 1)
        x, y = ranks[:n1], ranks[n1:]
        del order
    return list(x), list(y)


def mann_whitney():
    rng = np.random.default_rng(20261213)
    rows = []
    # (n1, n2, shift, tie step, branch the library takes)
    cases = [
        (1, 1, 0.0, 0, 'exact'), (1, 12, 1.0, 0, 'exact'), (3, 5, 0.5, 0, 'exact'), (8, 8, 1.5, 0, 'exact'),
        (7, 40, -0.8, 0, 'exact'), (20, 30, 0.3, 0, 'exact'), (60, 50, 0.5, 0, 'exact'),
        (10, 2000, 0.9, 0, 'exact'), (150, 200, 0.2, 0, 'exact'), (200, 200, 0.0, 0, 'exact'),
        (200, 200, 0.4, 0, 'exact'), (270, 270, 0.05, 0, 'exact'), (270, 270, 0.6, 0, 'exact'),
        (272, 272, 0.1, 0, 'normal'), (500, 450, 0.15, 0, 'normal'),
        (4, 3, 0.5, 0.5, 'ties'), (6, 6, 1.0, 1.0, 'ties'), (10, 12, 0.7, 0.5, 'ties'),
        (25, 35, 0.4, 0.5, 'ties'), (50, 50, 0.3, 0.25, 'ties'), (40, 80, 0.5, 0.5, 'ties'),
        (60, 60, 0.2, 0.25, 'ties'), (72, 72, 0.2, 0.25, 'ties'), (73, 73, 0.3, 0.25, 'normal'),
        (100, 120, 0.3, 0.5, 'normal'),
        (300, 280, 0.1, 0.5, 'normal'), (30, 30, 0.0, 100.0, 'ties'),
    ]
    for n1, n2, shift, tie_step, branch in cases:
        x, y = sample(rng, n1, n2, shift, tie_step)
        for alt in ('two-sided', 'greater'):
            res = stats.mannwhitneyu(x, y, alternative=alt, method='asymptotic')
            exact = exact_p(x, y, alt) if branch != 'normal' or n1 + n2 <= 150 or (n1 + n2 <= 600 and not tie_step) else None
            if branch == 'exact' and n1 <= 8 and n2 <= 8:
                s = stats.mannwhitneyu(x, y, alternative=alt, method='exact').pvalue
                assert abs(s - float(exact)) <= 1e-12 * max(s, 1e-300), (n1, n2, s, float(exact))
            if branch == 'ties' and n1 + n2 <= 14:
                perm = stats.permutation_test(
                    (x, y), lambda a, b: stats.mannwhitneyu(a, b, method='asymptotic', alternative=alt).statistic,
                    permutation_type='independent', n_resamples=np.inf,
                    alternative='greater' if alt == 'greater' else 'two-sided').pvalue
                if alt == 'greater':
                    assert abs(perm - float(exact)) < 1e-12, (n1, n2, perm, float(exact))
            ref = float(exact) if branch != 'normal' else res.pvalue
            rows.append((branch, alt, res.statistic, ref, '' if exact is None else fmt(exact), x, y))
    with open(os.path.join(OUT, 'mannwhitney.tsv'), 'w') as f:
        f.write('# branch\talternative\tU\tp\texact p (empty: not counted)\tsample 1\tsample 2\n')
        for branch, alt, u, p, ex, x, y in rows:
            f.write('\t'.join([branch, alt, fmt(u), fmt(p), ex, ','.join('%g' % v for v in x),
                               ','.join('%g' % v for v in y)]) + '\n')


def kolmogorov():
    rows = []
    for n in [1, 2, 5, 10, 50, 99, 100, 101, 140, 141, 400, 1000, 5000, 5600, 20000]:
        # Distances for s = n D^2 across 3.76 and 7.24 and for n D across 200.
        ds = set()
        for s in [0.05, 0.3, 1.0, 2.0, 3.7, 3.8, 5.0, 7.2, 7.3, 10.0, 20.0]:
            d = math.sqrt(s / n)
            if d < 1:
                ds.add(d)
        for nd in [199.5, 200.5]:
            if nd / n < 1:
                ds.add(nd / n)
        for d in sorted(ds):
            rows.append((n, d, stats.kstwo.sf(d, n)))
    with open(os.path.join(OUT, 'kolmogorov.tsv'), 'w') as f:
        f.write('# n\tD\tP(D_n > D)\n')
        for n, d, p in rows:
            f.write('%d\t%s\t%s\n' % (n, fmt(d), fmt(p)))


def _wilcoxon_table_script():
    # The exact signed-rank counts are the ones the critical-value table is
    # made from: one counting routine for both.
    import importlib.util
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen-wilcoxon-table.py")
    found = importlib.util.spec_from_file_location("gen_wilcoxon_table", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


signed_rank_counts = _wilcoxon_table_script().counts


def wilcoxon():
    levels = [Fraction(1, 1000), Fraction(1, 100), Fraction(1, 20), Fraction(1, 10), Fraction(1, 5)]
    with open(os.path.join(OUT, 'wilcoxon.tsv'), 'w') as f:
        f.write('# n\ttwo-sided alpha\tcritical value (largest w with P(W <= w) <= alpha / 2)\n')
        for n in [8, 20, 99, 100, 101, 102, 150, 500, 1000, 1001, 1500]:
            c = signed_rank_counts(n)
            total = 2 ** n
            for a in levels:
                cum, crit = 0, 0
                for w, v in enumerate(c):
                    cum += v
                    if Fraction(cum, total) <= a / 2:
                        crit = w
                    else:
                        break
                f.write('%d\t%s\t%d\n' % (n, fmt(a), crit))


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    which = sys.argv[1:] or ['mannwhitney', 'kolmogorov', 'wilcoxon']
    if 'mannwhitney' in which:
        mann_whitney()
    if 'kolmogorov' in which:
        kolmogorov()
    if 'wilcoxon' in which:
        wilcoxon()
