"""Chemical structures from SD files, substructure search, drawings and formulas.

read_sdf(path) iterates over Molecule objects (name, formula, avg_mass,
mono_mass, rings, charge, atoms, bonds, props); parse_sdf does the same for
SD text in memory. Formula("C6H12O6").mono_mass parses a formula.
"""
from . import _core
from ._export import export

__all__ = export(_core.chem, globals())
del export
