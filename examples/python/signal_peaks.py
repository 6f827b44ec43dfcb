"""qel.signal: the spectrum of a sampled signal, its peaks, and a wavelet
transform.

Run from the project root: python3 examples/python/signal_peaks.py
"""
import pathlib

import numpy as np

from qel import signal

ROOT = pathlib.Path(__file__).resolve().parents[2]

x = np.loadtxt(ROOT / "data" / "fourier" / "two-tones.txt")
s = signal.spectrum(x, rate=1000.0, window="rectangle")
peaks = np.flatnonzero(s.magnitude > 0.1 * s.magnitude.max())
for k in peaks:
    print(f"{s.frequency[k]:7.1f} Hz  magnitude {s.magnitude[k]:.3f}")

# The same transform with NumPy's sign convention, and back.
X = signal.fft(x)
print("round trip error:", np.abs(signal.ifft(X).real - x).max())

smooth, *details = signal.dwt(x, order=2, levels=3)
print("wavelet blocks:", [len(smooth)] + [len(d) for d in details])
