#!/usr/bin/python3
"""Writes data/wavelet/pywt-timing.txt: the time PyWavelets takes for the
Daubechies transform of 2^20 samples, in nanoseconds per sample (best of
several runs), for bench/bench_fourier.cpp to print beside ours.

"periodization" is the mode that keeps N/2 coefficients per band with a
periodic signal, as the wrap mode of the transform under test does.
Timings depend on the machine and its load; run once where the benchmark runs."""
import os
import time

import numpy as np
import pywt

N = 1 << 20
x = np.random.default_rng(2).uniform(-1, 1, N)


def best(f, runs=7):
    t = []
    for _ in range(runs):
        a = time.perf_counter()
        f()
        t.append(time.perf_counter() - a)
    return min(t) * 1e9 / N


rows = {
    "db2-one-level": best(lambda: pywt.dwt(x, "db2", mode="periodization")),
    "db2-all-levels": best(lambda: pywt.wavedec(x, "db2", mode="periodization", level=20)),
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "wavelet", "pywt-timing.txt")
with open(out, "w") as f:
    f.write("# PyWavelets %s, 2^20 samples, ns per sample, best of 7 (scripts/time-pywt-wavelet.py)\n" % pywt.__version__)
    for k, v in rows.items():
        f.write("%s %.3f\n" % (k, v))
print(open(out).read())
