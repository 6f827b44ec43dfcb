#!/usr/bin/python3
"""Writes data/wavelet/reference.txt: Daubechies wavelet coefficients of
PyWavelets for the tests of math/wavelet.

Each level is one call of pywt.dwt on the smooth part of the level before,
of which the leading len/2 coefficients of each band are kept (the transform
under test keeps as many coefficients as it has samples). Edge modes:
"wrap" is pywt's "periodic", "zero" its "zero", "symmetric" its "symmetric".

Line format: "<order> <mode> <length> <levels> <x_1..x_n> | <c_1..c_n>",
the coefficients in the layout of the in-place transform (smooth part, then
the details, coarsest first). Numbers are printed with repr, which reads
back exactly. Run once; the output is kept in the repository."""
import os
import random

import pywt

MODES = {"wrap": "periodic", "zero": "zero", "symmetric": "symmetric"}
rng = random.Random(20261212)


def levels(x, order, mode, k):
    smooth, details = list(x), []
    for _ in range(k):
        half = len(smooth) // 2
        a, d = pywt.dwt(smooth, "db%d" % order, mode=MODES[mode])
        smooth = list(a[:half])
        details.insert(0, list(d[:half]))
    return smooth + [v for d in details for v in d]


out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "wavelet", "reference.txt")
os.makedirs(os.path.dirname(out), exist_ok=True)
with open(out, "w") as f:
    f.write("# Daubechies wavelet coefficients from PyWavelets %s (scripts/gen-wavelet-reference.py)\n" % pywt.__version__)
    for order in (1, 2, 3):
        for mode in MODES:
            for n, ks in ((2, (1,)), (4, (1, 2)), (8, (1, 3)), (32, (1, 2, 5))):
                x = [round(rng.uniform(-10, 10), 6) for _ in range(n)]
                for k in ks:
                    c = levels(x, order, mode, k)
                    f.write("%d %s %d %d %s | %s\n" % (order, mode, n, k, " ".join(repr(v) for v in x),
                                                      " ".join(repr(float(v)) for v in c)))
print("wrote", out)
