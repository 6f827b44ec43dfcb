"""The package as a whole: documented public names, the error family, threads."""
import inspect
import pathlib
import threading

import numpy as np
import pytest

import qel

SUBMODULES = ["math", "stats", "signal", "geo", "chem"]


def public_names():
    yield "qel", qel
    for name in SUBMODULES:
        module = getattr(qel, name)
        yield f"qel.{name}", module
        for attr in module.__all__:
            obj = getattr(module, attr)
            yield f"qel.{name}.{attr}", obj
            if inspect.isclass(obj) and not issubclass(obj, tuple):
                for member, value in vars(obj).items():
                    if not member.startswith("_") and callable(getattr(value, "__get__", None)):
                        yield f"qel.{name}.{attr}.{member}", value


def test_every_public_name_has_a_docstring():
    undocumented = [n for n, obj in public_names() if not (getattr(obj, "__doc__", None) or "").strip()]
    assert undocumented == []
    for name in ["Error", "BaseError", "MathError", "GeoError", "ChemError", "FileError"]:
        assert getattr(qel, name).__doc__


def test_stubs_name_what_the_modules_export():
    root = pathlib.Path(qel.__file__).parent
    for name in SUBMODULES:
        stub = (root / f"{name}.pyi").read_text()
        missing = [attr for attr in getattr(qel, name).__all__ if f"def {attr}(" not in stub and f"class {attr}" not in stub]
        assert missing == [], name


def test_error_family():
    for cls in [qel.BaseError, qel.MathError, qel.GeoError, qel.ChemError, qel.FileError]:
        assert issubclass(cls, qel.Error)
    assert issubclass(qel.FileError, OSError)
    with pytest.raises(qel.Error, match=r"^solve: the matrix is singular$"):
        qel.math.solve(np.zeros((2, 2)) + [[1, 1], [1, 1]], [1.0, 2.0])


def test_threads_run_in_parallel_without_mixing_results():
    rng = np.random.default_rng(7)
    data = [rng.normal(size=(60, 60)) for _ in range(8)]
    expected = [qel.math.svd(a, compute_uv=False) for a in data]
    results = [None] * len(data)

    def work(i):
        for _ in range(5):
            results[i] = qel.math.svd(data[i], compute_uv=False)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(data))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, want in zip(results, expected):
        np.testing.assert_array_equal(got, want)
