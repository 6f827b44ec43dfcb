"""Statistical tests, polynomial fits and distribution functions on NumPy arrays.

The tests take two samples (or one) as array-likes and return named tuples
(ttest -> TTest(t, df, p, ...)). The distribution functions (norm_cdf,
t_ppf, chi2_pdf, f_cdf, ...) broadcast over arrays like NumPy's ufuncs and
return a float for scalar arguments.
"""
from . import _core
from ._export import export

__all__ = export(_core.stats, globals())
del export
