#!/usr/bin/python3
"""Times RDKit's MolDraw2DCairo for the structure-drawing benchmark: N
structures, the records of at most 63 atoms of the three SD files of
rdkit-data repeated in order, each drawn into a 300 x 300 picture with the
file's 2-D coordinates. Prints the best wall time of three runs in seconds.
Run with /usr/bin/python3. Usage: bench-chemgrph-rdkit.py [N]
"""
import os
import sys
import time

from rdkit import Chem, RDLogger
from rdkit.Chem.Draw import rdMolDraw2D

RDLogger.DisableLog("rdApp.*")
ROOT = "/usr/share/RDKit"
FILES = ["Data/NCI/first_200.props.sdf", "Projects/DbCLI/testData/bzr.sdf", "Contrib/PBF/testData/egfr.sdf"]


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    mols = []
    for f in FILES:
        mols += [m for m in Chem.SDMolSupplier(os.path.join(ROOT, f), removeHs=False) if m and m.GetNumAtoms() <= 63]
    targets = [mols[i % len(mols)] for i in range(n)]
    best = None
    for _ in range(3):
        t0 = time.perf_counter()
        for m in targets:
            d = rdMolDraw2D.MolDraw2DCairo(300, 300)
            d.DrawMolecule(m)
            d.FinishDrawing()
        dt = time.perf_counter() - t0
        best = dt if best is None else min(best, dt)
    print(f"{best:.6f}")


if __name__ == "__main__":
    main()
