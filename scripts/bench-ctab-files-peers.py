#!/usr/bin/python3
"""Times the peers of bench_ctab_files on its SD file: RDKit's
ForwardSDMolSupplier without sanitisation (touching atoms, bonds and data
items of every record) and `obabel -isdf -osdf` writing to /dev/null. Prints
one line per peer that is installed: name and best wall time of three runs in
seconds. Run with /usr/bin/python3. Usage: bench-ctab-files-peers.py FILE.sdf
"""
import shutil
import subprocess
import sys
import time


def best(fn, runs=3):
    t = []
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        t.append(time.perf_counter() - t0)
    return min(t)


def main():
    path = sys.argv[1]
    try:
        from rdkit import Chem, RDLogger
        RDLogger.DisableLog("rdApp.*")

        def rdkit():
            n = 0
            with open(path, "rb") as f:
                for m in Chem.ForwardSDMolSupplier(f, sanitize=False, removeHs=False):
                    if m is not None:
                        n += m.GetNumAtoms() + m.GetNumBonds() + len(m.GetPropNames())
            return n
        print(f"RDKit {best(rdkit):.6f}", flush=True)
    except ImportError:
        pass
    if shutil.which("obabel"):
        def obabel():
            subprocess.run(["obabel", "-isdf", path, "-osdf", "-O", "/dev/null"], capture_output=True)
        print(f"obabel {best(obabel, 2):.6f}", flush=True)


if __name__ == "__main__":
    main()
