"""qel: scientific and engineering components for NumPy users.

Submodules: qel.math (linear algebra, principal components, clustering),
qel.stats (tests, fits, distributions), qel.signal (Fourier and wavelet
transforms), qel.geo (datums, UTM, the geographic database, map
calibrations), qel.chem (SD files, structures, formulas).

Errors raised by the libraries are qel.Error subclasses (MathError,
GeoError, ChemError, BaseError; FileError is also an OSError) carrying the
library's message; bad arguments raise TypeError or ValueError.
"""
from ._core import BaseError, ChemError, Error, FileError, GeoError, MathError
from . import chem, geo, math, signal, stats

__version__ = "0.1.0"
__all__ = ["Error", "BaseError", "MathError", "GeoError", "ChemError", "FileError", "math", "stats", "signal", "geo", "chem"]
