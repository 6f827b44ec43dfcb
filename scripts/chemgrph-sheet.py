#!/usr/bin/python3
"""Writes a side-by-side sheet of the structure drawings: for each record of
data/chemgrph/golden.sdf our pictures in the four display modes (the golden
pictures of the drawing tests, data/chemgrph/golden/) beside RDKit's
MolDraw2DCairo drawing of the same record and coordinates, 300 x 200.
Output: docs/chemgrph/rdkit-NAME.png and docs/chemgrph/sheet.md.
Run with /usr/bin/python3 from the repository root.
"""
import os

from rdkit import Chem, RDLogger
from rdkit.Chem.Draw import rdMolDraw2D

RDLogger.DisableLog("rdApp.*")
MODES = ["skeleton", "hetero", "all", "numbers"]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "docs", "chemgrph")
    os.makedirs(out, exist_ok=True)
    rows = ["# Structure drawings beside RDKit's", "",
            "Our control in its four display modes (golden pictures of the tests) and RDKit's drawing of the same "
            "record with the same 2-D coordinates. Both keep the orientation of the file: y points up.", "",
            "| record | RDKit | " + " | ".join(MODES) + " |", "|---|---|" + "---|" * len(MODES)]
    for m in Chem.SDMolSupplier(os.path.join(root, "data", "chemgrph", "golden.sdf"), removeHs=False):
        name = m.GetProp("_Name")
        d = rdMolDraw2D.MolDraw2DCairo(300, 200)
        d.DrawMolecule(m)
        d.FinishDrawing()
        with open(os.path.join(out, f"rdkit-{name}.png"), "wb") as f:
            f.write(d.GetDrawingText())
        ours = " | ".join(f"![{name} {mode}](../../data/chemgrph/golden/{name}-{mode}.png)" for mode in MODES)
        rows.append(f"| {name} | ![{name} RDKit](rdkit-{name}.png) | {ours} |")
    with open(os.path.join(out, "sheet.md"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
