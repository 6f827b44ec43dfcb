#!/usr/bin/python3
"""Peer timings for bench/bench_multivar.cpp, on the same data.

SciPy's linkage (single, complete, average = UPGMA, ward) on 5000 points of
3 dimensions, and scikit-learn's KMeans (Lloyd, one start from the first 20
rows, single thread) on 100000 points of 10 dimensions, time per pass. The
points are rebuilt with the benchmark's generator. Run it beside the
benchmark; the figures go into the notes, nothing is written.
"""
import os
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402
from scipy.cluster.hierarchy import linkage  # noqa: E402
from sklearn.cluster import KMeans  # noqa: E402


def hashed(i, j):
    s = np.sin(i * 12.9898 + j * 78.233) * 43758.5453
    return s - np.floor(s)


def points(n, dims, centres):
    i = np.arange(n)[:, None].astype(float)
    j = np.arange(dims)[None, :].astype(float)
    c = (np.arange(n) % centres)[:, None].astype(float)
    return 10.0 * hashed(c + 7, j) + hashed(i, j)


def best(f, repeats=3):
    """Best processor time of a few runs: the benchmark reports processor time too."""
    times = []
    for _ in range(repeats):
        t = time.process_time()
        f()
        times.append(time.process_time() - t)
    return min(times)


def main():
    x = points(5000, 3, 5)
    for method in ["single", "complete", "average", "ward"]:
        print(f"scipy linkage {method:8s} 5000 points: {1000 * best(lambda: linkage(x, method)):8.1f} ms")
    y = points(100000, 10, 20)
    init = y[:20].copy()
    km = KMeans(n_clusters=20, init=init, n_init=1, algorithm="lloyd", max_iter=1001, tol=0.0)
    t = best(lambda: km.fit(y))
    print(f"sklearn KMeans 100000 x 10, 20 centres: {1000 * t:8.1f} ms, {km.n_iter_} passes, "
          f"{1000 * t / km.n_iter_:.2f} ms per pass")


if __name__ == "__main__":
    main()
