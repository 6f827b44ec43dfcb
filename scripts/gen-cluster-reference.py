#!/usr/bin/python3
"""Reference merges for the agglomerative clustering tests.

Writes data/math2/cluster_points.txt (one object per line) and, per method,
data/math2/cluster_<method>.txt with one merge per line: the two cluster ids
(objects 1..n, the cluster made at merge k is n + k), the height and the
size. Single, complete, weighted (WPGMA), average (UPGMA) and Ward come from
SciPy's linkage; Ward is run on the Euclidean points, whose heights are the
square roots of the heights on squared Euclidean distances. The flexible
strategy (f = 0.625) comes from the plain Lance-Williams scan below. Run once;
the files are kept in the repository.
"""
import os
import sys

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import pdist, squareform

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "math2")


def write_merges(name, rows):
    with open(os.path.join(OUT, f"cluster_{name}.txt"), "w") as f:
        f.write("# id1 id2 height size\n")
        for a, b, h, s in rows:
            f.write(f"{a} {b} {h!r} {s}\n")


def scipy_rows(z, n):
    def ident(i):
        return i + 1 if i < n else i + 1  # objects 0..n-1 -> 1..n, cluster n+k-1 -> n+k
    return [(ident(int(a)), ident(int(b)), float(h), int(s)) for a, b, h, s in z]


def plain_flexible(points, f):
    """The greedy scan with Lance-Williams flexible updates, slot b keeps the union."""
    d = squareform(pdist(points))
    n = len(points)
    active = [True] * n
    ids = list(range(1, n + 1))
    size = [1] * n
    rows = []
    for k in range(1, n):
        best, a, b = None, -1, -1
        for i in range(n):
            if not active[i]:
                continue
            for j in range(i + 1, n):
                if active[j] and (best is None or d[i, j] < best):
                    best, a, b = d[i, j], i, j
        dab = d[a, b]
        for l in range(n):
            if active[l] and l != a and l != b:
                v = f * (d[a, l] + d[b, l]) + (1 - 2 * f) * dab
                d[l, b] = d[b, l] = v
        rows.append((ids[a], ids[b], float(dab), size[a] + size[b]))
        ids[b] = n + k
        size[b] += size[a]
        active[a] = False
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261212)
    n = 60
    centres = np.array([[0, 0, 0], [5, 1, 0], [1, 6, 2]], dtype=float)
    points = centres[rng.integers(0, 3, n)] + rng.normal(size=(n, 3))
    with open(os.path.join(OUT, "cluster_points.txt"), "w") as f:
        f.write(f"# {n} objects, 3 variables\n")
        for p in points:
            f.write(" ".join(repr(float(x)) for x in p) + "\n")
    for ours, theirs in [("single", "single"), ("complete", "complete"), ("avglink", "weighted"),
                         ("upgma", "average"), ("ward", "ward")]:
        write_merges(ours, scipy_rows(linkage(points, theirs), n))
    write_merges("flexible", plain_flexible(points, 0.625))
    return 0


if __name__ == "__main__":
    sys.exit(main())
