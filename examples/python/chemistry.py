"""qel.chem: loop over an SD file, search a substructure, draw a structure,
and weigh a formula.

Run from the project root: python3 examples/python/chemistry.py [FILE.sdf]
"""
import pathlib
import sys
import tempfile

from qel import chem

ROOT = pathlib.Path(__file__).resolve().parents[2]
path = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "data" / "cstruct" / "small.sdf")

molecules = list(chem.read_sdf(path, errors="skip"))
for m in molecules:
    print(f"{m.record:3d} {m.name:20s} {m.formula:12s} {m.avg_mass:9.3f} rings {m.rings}")

query = molecules[0]
hits = [m.name for m in molecules if m.has_substructure(query)]
print(f"contain {query.name}:", hits)

with tempfile.TemporaryDirectory() as scratch:
    picture = pathlib.Path(scratch) / "structure.png"
    molecules[-1].draw(str(picture), size=(300, 240))
    print("drew", molecules[-1].name, picture.stat().st_size, "bytes")

print("glucose monoisotopic mass:", round(chem.Formula("C6H12O6").mono_mass, 6))
