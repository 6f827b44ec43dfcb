"""Geodesy, the geographic database and calibrated map images.

utm, latlon, ecef, geodetic and helmert convert whole NumPy arrays at once
(broadcast like ufuncs; scalars in, scalars out). GeoDB is the geographic
database as a context manager; Calibration.load reads a map calibration
whose pixel_to_geo and geo_to_pixel work on arrays; render_map draws a
calibrated map with its overlays into an image file.
"""
from . import _core
from ._export import export

__all__ = export(_core.geo, globals())
del export
