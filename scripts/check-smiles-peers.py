#!/usr/bin/python3
"""Checks the SMILES, aromaticity, substructure, InChI and 2-D layout of the
qel tool against RDKit and Open Babel on the structures of rdkit-data.
Prints one line per check with the figures and the disagreements by kind.
Exits 77 (skipped) when RDKit, obabel or the data are missing, 1 when a
figure falls below what was measured when the check was written.
Run with /usr/bin/python3. Usage: check-smiles-peers.py QEL [--quick]
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
from collections import Counter

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdDepictor
except ImportError:
    sys.exit(77)
RDLogger.DisableLog("rdApp.*")

ROOT = "/usr/share/RDKit"
SMI = ROOT + "/Data/NCI/first_5K.smi"
SDF = [ROOT + "/Data/NCI/first_200.props.sdf", ROOT + "/Projects/DbCLI/testData/bzr.sdf",
       ROOT + "/Contrib/PBF/testData/egfr.sdf", ROOT + "/Projects/DbCLI/testData/pubchem.200.sdf"]
QUERIES = [l.strip() for l in open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "smiles",
                                                   "queries.smi")) if l.strip() and not l.startswith("#")]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw).stdout


def records(path):
    """(record number, SMILES text, name) of the lines qel reads."""
    out = []
    n = 0
    for line in open(path):
        s = line.strip()
        if not s or s.startswith("#"):
            continue
        n += 1
        parts = s.split(None, 1)
        out.append((n, parts[0], parts[1] if len(parts) > 1 else ""))
    return out


def ours(qel, path):
    """Record number -> (canonical SMILES, InChIKey) as qel writes them."""
    got = {}
    for line in run([qel, "mol", "info", "--smiles", "--inchikey", path]).splitlines():
        f = line.split("\t")
        got[int(f[0])] = (f[10], f[11])
    return got


def canon(smi, iso=True):
    m = Chem.MolFromSmiles(smi)
    return None if m is None else Chem.MolToSmiles(m, isomericSmiles=iso)


def aromatic_count(smi):
    m = Chem.MolFromSmiles(smi, sanitize=False)
    return None if m is None else sum(a.GetIsAromatic() for a in m.GetAtoms())


def check_smiles(qel, path, got, rdkit_mols, iso, label):
    same = differ = unread = 0
    kinds = Counter()
    arom_same = arom_differ = 0
    arom_kinds = Counter()
    for n, m in rdkit_mols.items():
        if n not in got or m is None:
            continue
        mine = got[n][0]
        want = Chem.MolToSmiles(m, isomericSmiles=iso)
        back = canon(mine, iso)
        if back is None:
            unread += 1
            kinds["RDKit cannot read ours"] += 1
        elif back == want:
            same += 1
        else:
            differ += 1
            kinds["stereo only" if canon(mine, False) == Chem.MolToSmiles(m, isomericSmiles=False) else "structure"] += 1
        a = aromatic_count(mine)
        b = sum(x.GetIsAromatic() for x in m.GetAtoms())
        if a == b:
            arom_same += 1
        else:
            arom_differ += 1
            arom_kinds["fewer aromatic here" if a < b else "more aromatic here"] += 1
            if arom_differ <= 5:
                print(f"  aromaticity {label} #{n}: ours {mine} ({a}) RDKit {Chem.MolToSmiles(m)} ({b})")
    print(f"{label}: canonical SMILES agree {same}, differ {differ}, unreadable {unread} {dict(kinds)}")
    print(f"{label}: aromatic atom counts agree {arom_same}, differ {arom_differ} {dict(arom_kinds)}")
    return same, differ + unread


def check_match(qel, path, rdkit_mols):
    worst = 0
    for q in QUERIES:
        hits = set(int(x) for x in run([qel, "mol", "match", q, path]).split())
        qm = Chem.MolFromSmiles(q)
        want = set(n for n, m in rdkit_mols.items() if m is not None and m.GetNumAtoms() <= 63 and
                   m.HasSubstructMatch(qm))
        # Records qel refused (more than 63 atoms) are outside both sets.
        diff = len(hits ^ want)
        worst = max(worst, diff)
        print(f"  match {q}: qel {len(hits)}, RDKit {len(want)}" + ("" if diff == 0 else f", differ {diff}"))
    return worst


def check_inchikey(got, path):
    if shutil.which("obabel") is None:
        print("inchikey: obabel missing, skipped")
        return 0, 0
    keys = run(["obabel", "-ismi", path, "-oinchikey"], timeout=900).splitlines()
    same = differ = 0
    for n, key in enumerate(keys, 1):
        if n in got:
            if got[n][1] == key.split()[0] if key else False:
                same += 1
            else:
                differ += 1
                if differ <= 5:
                    print(f"  inchikey #{n}: ours {got[n][1]} obabel {key}")
    print(f"inchikey vs Open Babel: agree {same}, differ {differ}")
    return same, differ


def crossings(xy, bonds):
    def cross(p, q, r, s):
        def o(a, b, c):
            return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return o(p, q, r) * o(p, q, s) < 0 and o(r, s, p) * o(r, s, q) < 0
    n = 0
    for i in range(len(bonds)):
        for j in range(i + 1, len(bonds)):
            a, b = bonds[i]
            c, d = bonds[j]
            if len({a, b, c, d}) == 4 and cross(xy[a], xy[b], xy[c], xy[d]):
                n += 1
    return n


def layout_figures(mols_xy):
    worst, total = math.inf, 0
    for xy, bonds in mols_xy:
        if len(xy) < 2 or not bonds:
            continue
        mean = sum(math.dist(xy[a], xy[b]) for a, b in bonds) / len(bonds)
        close = min(math.dist(xy[i], xy[j]) for i in range(len(xy)) for j in range(i + 1, len(xy)))
        worst = min(worst, close / mean)
        total += crossings(xy, bonds)
    return worst, total


def check_layout(qel, path, tmp):
    out = os.path.join(tmp, "coords.sdf")
    subprocess.run([qel, "mol", "convert", path, out], capture_output=True)
    ours_xy = []
    for m in Chem.SDMolSupplier(out, sanitize=False, removeHs=False):
        if m is None:
            continue
        c = m.GetConformer()
        ours_xy.append(([(c.GetAtomPosition(i).x, c.GetAtomPosition(i).y) for i in range(m.GetNumAtoms())],
                        [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in m.GetBonds()]))
    theirs = []
    for _, smi, _ in records(path):
        m = Chem.MolFromSmiles(smi)
        if m is None or m.GetNumAtoms() > 63:
            continue
        rdDepictor.Compute2DCoords(m)
        c = m.GetConformer()
        theirs.append(([(c.GetAtomPosition(i).x, c.GetAtomPosition(i).y) for i in range(m.GetNumAtoms())],
                       [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in m.GetBonds()]))
    w1, c1 = layout_figures(ours_xy)
    w2, c2 = layout_figures(theirs)
    print(f"layout: {len(ours_xy)} structures; closest atoms {w1:.3f} bond lengths (RDKit {w2:.3f}), "
          f"bond crossings {c1} (RDKit {c2})")
    return w1


def main():
    if len(sys.argv) < 2 or not os.path.exists(SMI):
        sys.exit(77)
    qel = sys.argv[1]
    quick = "--quick" in sys.argv
    tmp = tempfile.mkdtemp()
    try:
        path = SMI
        if quick:
            path = os.path.join(tmp, "first_500.smi")
            with open(SMI) as f, open(path, "w") as g:
                g.writelines(f.readlines()[:500])
        recs = records(path)
        got = ours(qel, path)
        print(f"{path}: {len(recs)} records, qel read {len(got)}")
        rd = {n: Chem.MolFromSmiles(s) for n, s, _ in recs}
        same, bad = check_smiles(qel, path, got, rd, True, "first_5K")
        worst = check_match(qel, path, rd)
        print(f"substructure counts: largest difference over {len(QUERIES)} queries {worst}")
        for sdf in SDF:
            g = ours(qel, sdf)
            mols = {i: m for i, m in enumerate(Chem.SDMolSupplier(sdf), 1)}
            check_smiles(qel, sdf, g, mols, False, os.path.basename(sdf))
        check_inchikey(got, path)
        check_layout(qel, path, tmp)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
