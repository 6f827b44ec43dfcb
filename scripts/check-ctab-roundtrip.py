#!/usr/bin/python3
"""Round trip of the SD files of rdkit-data through `qel mol convert`, judged
by RDKit and Open Babel: every record the connection table accepts must be
read from what qel writes to the same canonical SMILES (stereo removed: the
table holds none) and the same data items as the original record.

usage: check-ctab-roundtrip.py QEL [SDF...]   (exit 77 when an oracle is missing)
"""
import os
import shutil
import subprocess
import sys
import tempfile

FILES = ["/usr/share/RDKit/Data/NCI/first_200.props.sdf",
         "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
         "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
         "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
         "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"]

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("skipped: python3-rdkit is not installed")
    sys.exit(77)
if shutil.which("obabel") is None:
    print("skipped: openbabel is not installed")
    sys.exit(77)
RDLogger.DisableLog("rdApp.*")


def rdkit_smiles(path):
    out = []
    for m in Chem.SDMolSupplier(path, sanitize=True, removeHs=False):
        if m is None:
            out.append((None, {}))
            continue
        props = {k: str(v) for k, v in m.GetPropsAsDict(includePrivate=False).items()}
        Chem.RemoveStereochemistry(m)
        out.append((Chem.MolToSmiles(m), props))
    return out


def obabel_smiles(path):
    r = subprocess.run(["obabel", "-isdf", path, "-ocan", "-xi", "-xn"], capture_output=True, text=True)
    return [line.split("\t")[0].strip() for line in r.stdout.splitlines()]


def main():
    qel = sys.argv[1]
    files = [f for f in (sys.argv[2:] or FILES) if os.path.exists(f)]
    if not files:
        print("skipped: no rdkit-data SD files")
        return 77
    bad = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in files:
            info = subprocess.run([qel, "mol", "info", path], capture_output=True, text=True)
            kept = [int(line.split("\t")[0]) - 1 for line in info.stdout.splitlines()]
            ours = os.path.join(tmp, "out.sdf")
            subprocess.run([qel, "mol", "convert", "--skip-bad", path, ours], capture_output=True)
            orig_rd, back_rd = rdkit_smiles(path), rdkit_smiles(ours)
            orig_ob, back_ob = obabel_smiles(path), obabel_smiles(ours)
            if len(back_rd) != len(kept) or len(back_ob) != len(kept) or len(orig_ob) != len(orig_rd):
                print(f"{path}: {len(kept)} records kept, RDKit reads {len(back_rd)}, Open Babel {len(back_ob)}")
                bad += 1
                continue
            for k, i in enumerate(kept):
                (s0, p0), (s1, p1) = orig_rd[i], back_rd[k]
                if s0 != s1 or p0 != p1:
                    print(f"{path} record {i + 1}: RDKit {s0} -> {s1}" + ("" if p0 == p1 else " (data items differ)"))
                    bad += 1
                if orig_ob[i] != back_ob[k]:
                    print(f"{path} record {i + 1}: Open Babel {orig_ob[i]} -> {back_ob[k]}")
                    bad += 1
            print(f"{path}: {len(kept)} of {len(orig_rd)} records checked")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
