#!/usr/bin/python3
"""Reference answers for the connection-table tests, from RDKit (a test
oracle only). Writes into data/cstruct/:

  ctab_reference.tsv  one line per record of the three SD files: file, record
                      number, ok (RDKit read it), Hill formula without charge,
                      average mass, monoisotopic mass, hydrogens per atom (file
                      order, explicit hydrogens kept), ring count, sorted SSSR
                      ring sizes, total formal charge
  ctab_queries.tsv    the 30 substructure queries: name, SMILES, atoms
                      (Z:charge), bonds (a-b-type, 1-based)
  ctab_matches.tsv    file, record, one 0/1 per query: HasSubstructMatch with
                      the query's atoms compared by element (and charge where
                      the query atom is charged) and every bond matching any
                      bond, which is the table's search without bond types

Run with the system python (/usr/bin/python3), which sees python3-rdkit.
Usage: gen-cstruct-reference.py [OUTDIR]
"""
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import Descriptors, rdMolDescriptors

RDLogger.DisableLog("rdApp.*")

ROOT = "/usr/share/RDKit"
FILES = [
    "Data/NCI/first_200.props.sdf",
    "Projects/DbCLI/testData/bzr.sdf",
    "Contrib/PBF/testData/egfr.sdf",
]

QUERIES = [
    ("cyclohexane", "C1CCCCC1"), ("cyclopentane", "C1CCCC1"), ("cyclopropane", "C1CC1"),
    ("cyclobutane", "C1CCC1"), ("naphthalene", "C1=CC=C2C=CC=CC2=C1"), ("indane", "C1CCC2CCCC2C1"),
    ("pyridine", "C1=CC=NC=C1"), ("furan", "C1=COC=C1"), ("thiophene", "C1=CSC=C1"),
    ("piperidine", "C1CCNCC1"), ("morpholine", "C1COCCN1"), ("butane", "CCCC"), ("octane", "CCCCCCCC"),
    ("neopentane", "CC(C)(C)C"), ("ethanediol", "OCCO"), ("carboxyl", "C(=O)O"), ("amide", "C(=O)N"),
    ("urea", "NC(=O)N"), ("sulfonamide", "S(=O)(=O)N"), ("nitrile", "C#N"), ("nitro", "[N+](=O)[O-]"),
    ("carboxylate", "C(=O)[O-]"), ("ammonium", "[N+]"), ("oxide", "[O-]"), ("chloro", "Cl"), ("bromo", "Br"),
    ("trifluoromethyl", "FC(F)F"), ("phosphate", "P(=O)(O)O"), ("chlorophenyl", "C1=CC=CC=C1Cl"),
    ("indoline", "C1CCC2NCCC2C1"),
]


def any_bond_smarts(mol):
    """The molecule as SMARTS whose bonds match any bond."""
    s = Chem.MolToSmarts(mol)
    out, depth = [], 0
    for ch in s:
        if ch == "[":
            depth += 1
        elif ch == "]":
            depth -= 1
        out.append("~" if depth == 0 and ch in "-=#:" else ch)
    return Chem.MolFromSmarts("".join(out))


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "cstruct")
    os.makedirs(outdir, exist_ok=True)
    queries = []
    with open(os.path.join(outdir, "ctab_queries.tsv"), "w") as f:
        f.write("# name\tsmiles\tatoms Z:charge\tbonds a-b-type\n")
        for name, smi in QUERIES:
            m = Chem.MolFromSmiles(smi)
            Chem.Kekulize(m, clearAromaticFlags=True)
            atoms = ",".join(f"{a.GetAtomicNum()}:{a.GetFormalCharge()}" for a in m.GetAtoms())
            bonds = ",".join(f"{b.GetBeginAtomIdx() + 1}-{b.GetEndAtomIdx() + 1}-{int(b.GetBondTypeAsDouble())}"
                             for b in m.GetBonds())
            f.write(f"{name}\t{smi}\t{atoms}\t{bonds}\n")
            queries.append(any_bond_smarts(m))
    with open(os.path.join(outdir, "ctab_reference.tsv"), "w") as ref, \
         open(os.path.join(outdir, "ctab_matches.tsv"), "w") as mat:
        ref.write("# file\trecord\tok\tformula\tavg_mass\tmono_mass\th_per_atom\trings\tring_sizes\tcharge\n")
        mat.write("# file\trecord\tmatches of the queries in order\n")
        for fname in FILES:
            short = os.path.basename(fname)
            supplier = Chem.SDMolSupplier(os.path.join(ROOT, fname), sanitize=True, removeHs=False)
            for i, m in enumerate(supplier, start=1):
                if m is None:
                    ref.write(f"{short}\t{i}\t0\n")
                    continue
                # CalcMolFormula appends the charge ("+", "-2"); cut it off.
                raw = rdMolDescriptors.CalcMolFormula(m)
                charge = Chem.GetFormalCharge(m)
                if charge != 0:
                    formula = raw[: raw.rfind("+" if charge > 0 else "-")]
                else:
                    formula = raw
                hs = ",".join(str(a.GetTotalNumHs(includeNeighbors=True)) if a.GetAtomicNum() != 1 else "0"
                              for a in m.GetAtoms())
                sssr = sorted(len(r) for r in Chem.GetSSSR(m))
                ref.write(f"{short}\t{i}\t1\t{formula}\t{Descriptors.MolWt(m):.6f}\t{Descriptors.ExactMolWt(m):.6f}\t"
                          f"{hs}\t{len(sssr)}\t{','.join(map(str, sssr))}\t{charge}\n")
                mat.write(f"{short}\t{i}\t" + "".join("1" if m.HasSubstructMatch(q) else "0" for q in queries) + "\n")


if __name__ == "__main__":
    main()
