#!/usr/bin/python3
"""Times RDKit for the SMILES benchmark (bench/bench_smiles.cpp) on the
records of first_5K.smi with at most 63 heavy atoms: MolFromSmiles,
MolToSmiles, MolToInchiKey and HasSubstructMatch of the 30 queries of
data/smiles/queries.smi. Prints the best wall time of three runs of each in
seconds and the number of query hits, TAB-separated.
Run with /usr/bin/python3.
"""
import os
import time

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
SMI = "/usr/share/RDKit/Data/NCI/first_5K.smi"


def best(f):
    t = None
    for _ in range(3):
        t0 = time.perf_counter()
        f()
        dt = time.perf_counter() - t0
        t = dt if t is None else min(t, dt)
    return t


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    texts = []
    for line in open(SMI):
        s = line.split()
        m = Chem.MolFromSmiles(s[0]) if s else None
        if m is not None and m.GetNumAtoms() <= 63:
            texts.append(s[0])
    mols = [Chem.MolFromSmiles(s) for s in texts]
    queries = [Chem.MolFromSmiles(l.strip()) for l in open(os.path.join(here, "..", "data", "smiles", "queries.smi"))
               if l.strip() and not l.startswith("#")]
    t_read = best(lambda: [Chem.MolFromSmiles(s) for s in texts])
    t_write = best(lambda: [Chem.MolToSmiles(m) for m in mols])
    t_key = best(lambda: [Chem.MolToInchiKey(m) for m in mols])
    hits = [0]

    def count():
        hits[0] = sum(1 for m in mols for q in queries if m.HasSubstructMatch(q))
    t_match = best(count)
    print(f"{t_read:.6f}\t{t_write:.6f}\t{t_key:.6f}\t{t_match:.6f}\t{hits[0]}")


if __name__ == "__main__":
    main()
