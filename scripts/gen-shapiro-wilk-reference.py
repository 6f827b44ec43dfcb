#!/usr/bin/python3
"""Writes data/statis/shapiro_wilk.tsv: Shapiro-Wilk W and p-value from SciPy
(python3-scipy) for two fixed samples of every size n = 3..12, a skewed one
and one close to normal, so both the small-n coefficient branches and the
switch of the p-value transformation at n = 12 are compared. Run once with
Debian's /usr/bin/python3; the output is kept in the repository.

Each line: n, W, p, then the n sample values, TAB-separated."""
import os

from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "statis", "shapiro_wilk.tsv")

SKEWED = [2.1, 0.4, 3.9, 1.7, 8.8, 0.9, 2.6, 5.2, 1.1, 3.3, 0.2, 4.7]
NEARLY_NORMAL = [0.31, -1.12, 0.05, 1.48, -0.44, 0.77, -0.18, -2.03, 0.62, 1.05, -0.71, 0.24]

with open(OUT, "w") as f:
    f.write("# n\tW\tp\tsample (scipy %s)\n" % __import__("scipy").__version__)
    for sample in (SKEWED, NEARLY_NORMAL):
        for n in range(3, 13):
            x = sample[:n]
            w, p = stats.shapiro(x)
            f.write("%d\t%.17g\t%.17g\t%s\n" % (n, w, p, "\t".join(repr(v) for v in x)))
