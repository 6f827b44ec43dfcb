"""The Python package beside its peers, one run each:
  qel.geo.utm on 10^6 positions        vs pyproj's Transformer
  qel.stats.ttest, small and large     vs scipy.stats.ttest_ind (Welch)
  qel.signal.fft, small and large      vs numpy.fft.fft
  qel.chem.read_sdf over RDKit's files vs RDKit's SDMolSupplier
Each line gives the best of several repetitions and the ratio peer / qel
(above 1: qel is faster).

Run with the package of a Release build on the path:
    PYTHONPATH=build/bench/python /usr/bin/python3 bench/bench_python.py
"""
import glob
import time

import numpy as np


def best(f, repeat=5, number=1):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        for _ in range(number):
            f()
        times.append((time.perf_counter() - t0) / number)
    return min(times)


def report(what, ours, peer, peer_name):
    print(f"{what:38s} qel {ours * 1e6:12.2f} us   {peer_name} {peer * 1e6:12.2f} us   ratio {peer / ours:6.2f}")


def bench_utm():
    from pyproj import Transformer

    import qel.geo

    rng = np.random.default_rng(1)
    n = 1_000_000
    lat = rng.uniform(0.0, 80.0, n)
    lon = rng.uniform(12.0, 17.999, n)  # one zone, so one projection for the peer
    to_utm = Transformer.from_crs("EPSG:4326", "EPSG:32633")
    ours = best(lambda: qel.geo.utm(lat, lon), repeat=3)
    peer = best(lambda: to_utm.transform(lat, lon), repeat=3)
    u = qel.geo.utm(lat, lon)
    e, nn = to_utm.transform(lat, lon)
    assert np.abs(u.easting - e).max() < 1e-3 and np.abs(u.northing - nn).max() < 1e-3
    report("utm, 10^6 positions", ours, peer, "pyproj")


def bench_ttest():
    from scipy import stats as sp

    import qel.stats

    rng = np.random.default_rng(2)
    for n in (10, 1_000_000):
        a, b = rng.normal(size=n), rng.normal(0.1, 1.0, size=n)
        number = 2000 if n < 100 else 3
        ours = best(lambda: qel.stats.ttest(a, b), number=number)
        peer = best(lambda: sp.ttest_ind(a, b, equal_var=False), number=number)
        assert abs(qel.stats.ttest(a, b).p - sp.ttest_ind(a, b, equal_var=False).pvalue) < 1e-9
        report(f"ttest (Welch), n = {n}", ours, peer, "scipy")


def bench_fft():
    import qel.signal

    rng = np.random.default_rng(3)
    for n in (16, 1 << 20):
        x = rng.normal(size=n)
        number = 20000 if n < 100 else 5
        ours = best(lambda: qel.signal.fft(x), number=number)
        peer = best(lambda: np.fft.fft(x), number=number)
        report(f"fft, n = {n}", ours, peer, "numpy")


def bench_read_sdf():
    from rdkit import Chem, RDLogger

    import qel.chem

    RDLogger.DisableLog("rdApp.*")
    files = sorted(glob.glob("/usr/share/RDKit/**/*.sdf", recursive=True))
    if not files:
        print("read_sdf: no RDKit SD files (package rdkit-data)")
        return

    def ours():
        n = 0
        for f in files:
            for _ in qel.chem.read_sdf(f, errors="skip"):
                n += 1
        return n

    def peer(sanitize=True):
        n = 0
        for f in files:
            for m in Chem.SDMolSupplier(f, sanitize=sanitize):
                n += m is not None
        return n

    print(f"read_sdf: {len(files)} files, qel reads {ours()} structures, RDKit {peer()}")
    t_ours = best(ours, repeat=3)
    report("read_sdf, RDKit's SD files", t_ours, best(peer, repeat=3), "RDKit")
    report("read_sdf, RDKit without sanitising", t_ours, best(lambda: peer(False), repeat=3), "RDKit")


if __name__ == "__main__":
    bench_utm()
    bench_ttest()
    bench_fft()
    bench_read_sdf()
