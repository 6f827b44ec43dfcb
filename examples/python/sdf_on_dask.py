"""Process a large SD file in chunks over a Dask cluster, with results equal
to the serial run.

The file is cut at record ends ("$$$$" lines) into chunks of about
--chunk-mb megabytes; each worker parses its chunk with qel.chem.parse_sdf
and returns plain tuples, so nothing but text and numbers crosses the
network. Here the cluster is a distributed.LocalCluster on this machine;
pass --scheduler tcp://host:8786 to run the same code on a real cluster
(the file must then be readable by every worker, or ship the chunk text,
as this script does).

Run from the project root:
    python3 examples/python/sdf_on_dask.py FILE.sdf [--workers 4] [--chunk-mb 8]
"""
import argparse
import pathlib
import sys

from qel import chem

ROOT = pathlib.Path(__file__).resolve().parents[2]


def summary(m):
    return (m.name, m.formula, round(m.avg_mass, 6), round(m.mono_mass, 6), len(m.atoms), m.rings, m.charge)


def process_chunk(text):
    """Summaries of every structure of one chunk of SD text (refused records skipped)."""
    return [summary(m) for m in chem.parse_sdf(text, errors="skip")]


def chunks(path, chunk_bytes):
    """Pieces of the file that end after a "$$$$" line, each about chunk_bytes long."""
    piece = []
    size = 0
    with open(path, "rb") as f:
        for line in f:
            piece.append(line)
            size += len(line)
            if size >= chunk_bytes and line.rstrip(b"\r\n") == b"$$$$":
                yield b"".join(piece)
                piece, size = [], 0
    if piece:
        yield b"".join(piece)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sdf", nargs="?", default=str(ROOT / "data" / "cstruct" / "small.sdf"))
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--chunk-mb", type=float, default=8.0)
    parser.add_argument("--scheduler", help="address of an existing Dask scheduler")
    parser.add_argument("--processes", action="store_true", help="workers in processes, not threads")
    args = parser.parse_args(argv)

    from distributed import Client, LocalCluster

    serial = process_chunk(pathlib.Path(args.sdf).read_bytes())
    if args.scheduler:
        client, cluster = Client(args.scheduler), None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=args.processes,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        futures = client.map(process_chunk, list(chunks(args.sdf, int(args.chunk_mb * 1e6))), pure=False)
        parallel = [row for part in client.gather(futures) for row in part]  # in file order
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    print(f"{len(parallel)} structures in {len(futures)} chunks; equal to the serial run: {parallel == serial}")
    return 0 if parallel == serial else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
