#!/usr/bin/python3
"""Times RDKit's HasSubstructMatch for the benchmark of the connection-table
search: the 30 queries of data/cstruct/ctab_queries.tsv (atoms by element and
charge, any bond) over N structures, the records of the three SD files of
rdkit-data repeated in order (hydrogens as in the files). Prints the best
wall time of three runs in seconds and the number of hits, TAB-separated.
Run with /usr/bin/python3. Usage: bench-cstruct-rdkit.py [N]
"""
import os
import sys
import time

from rdkit import Chem, RDLogger

sys.path.insert(0, os.path.dirname(__file__))
RDLogger.DisableLog("rdApp.*")

ROOT = "/usr/share/RDKit"
FILES = ["Data/NCI/first_200.props.sdf", "Projects/DbCLI/testData/bzr.sdf", "Contrib/PBF/testData/egfr.sdf"]


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    here = os.path.dirname(os.path.abspath(__file__))
    from importlib import util
    mod_spec = util.spec_from_file_location("ref", os.path.join(here, "gen-cstruct-reference.py"))
    ref = util.module_from_spec(mod_spec)
    mod_spec.loader.exec_module(ref)
    queries = []
    for _, smi in ref.QUERIES:
        m = Chem.MolFromSmiles(smi)
        Chem.Kekulize(m, clearAromaticFlags=True)
        queries.append(ref.any_bond_smarts(m))
    mols = []
    for f in FILES:
        # The same records the table holds: at most 63 atoms.
        mols += [m for m in Chem.SDMolSupplier(os.path.join(ROOT, f), removeHs=False) if m and m.GetNumAtoms() <= 63]
    targets = [mols[i % len(mols)] for i in range(n)]
    best, hits = None, 0
    for _ in range(3):
        t0 = time.perf_counter()
        hits = sum(1 for q in queries for m in targets if m.HasSubstructMatch(q))
        dt = time.perf_counter() - t0
        best = dt if best is None else min(best, dt)
    print(f"{best:.6f}\t{hits}")


if __name__ == "__main__":
    main()
