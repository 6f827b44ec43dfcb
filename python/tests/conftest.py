"""Shared fixtures of the qel tests; a run that collects nothing fails."""
import os
import pathlib

import pytest

DATA = pathlib.Path(os.environ.get("QEL_DATA_DIR", pathlib.Path(__file__).resolve().parents[2] / "data"))


@pytest.fixture
def data_dir():
    return DATA


def pytest_sessionfinish(session, exitstatus):
    # pytest reports "no tests collected" as exit 5; the suite treats it as the failure it is.
    if session.testscollected == 0:
        session.exitstatus = 1
