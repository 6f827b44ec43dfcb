"""Linear algebra on NumPy arrays, principal components and hierarchical clustering.

Arrays are row-major and indices 0-based, as in NumPy. Every function takes
array-likes (lists, NumPy arrays of any real dtype) and returns new arrays.
"""
from . import _core
from ._export import export

__all__ = export(_core.math, globals())
del export
