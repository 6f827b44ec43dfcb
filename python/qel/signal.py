"""Fourier and wavelet transforms of series held in NumPy arrays.

fft and ifft follow numpy.fft's sign and scaling conventions on lengths that
are powers of two; spectrum gives frequencies and magnitudes of a sampled
real series; dwt and idwt are the Daubechies wavelet transform and its
inverse.
"""
from . import _core
from ._export import export

__all__ = export(_core.signal, globals())
del export
