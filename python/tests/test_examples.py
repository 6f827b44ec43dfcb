"""The scripts of examples/python run and say what they should."""
import pathlib
import subprocess
import sys

import pytest

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python"


def run(script, *args):
    done = subprocess.run([sys.executable, str(EXAMPLES / script), *args], capture_output=True, text=True,
                          timeout=600, cwd=EXAMPLES.parents[1])
    assert done.returncode == 0, done.stderr
    return done.stdout


@pytest.mark.parametrize("script, expect", [
    ("linear_algebra.py", "explained variance"),
    ("statistics.py", "Welch t ="),
    ("signal_peaks.py", "62.5 Hz"),
    ("geography.py", "north of 48 N: ['Vienna', 'Linz']"),
    ("chemistry.py", "contain ethanol"),
])
def test_example_runs(script, expect):
    assert expect in run(script)


def test_dask_chunks_equal_the_serial_run():
    # Tiny chunks, so that every record lands in a chunk of its own.
    out = run("sdf_on_dask.py", "--workers", "2", "--chunk-mb", "0.000001")
    assert "6 structures in 6 chunks; equal to the serial run: True" in out
