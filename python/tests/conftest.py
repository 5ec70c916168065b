import os
import shutil
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
# The package as it stands in the checkout, not an installed copy.
sys.path.insert(0, os.path.join(REPO, "python"))

TEST_DATA = os.environ.get("VRP_TEST_DATA", os.path.join(REPO, "tests", "data"))


def vrplib(name):
    return os.path.join(TEST_DATA, "vrplib", name)


@pytest.fixture(scope="session")
def program():
    """The vrp-solve the build made; the run tests need it."""
    path = os.environ.get("VRP_SOLVE") or os.path.join(REPO, "build", "vrp-solve")
    if not os.path.isfile(path):
        pytest.skip("no vrp-solve built (set VRP_SOLVE)")
    return path


@pytest.fixture(scope="session")
def mpiexec():
    path = os.environ.get("MPIEXEC") or shutil.which("mpiexec")
    if not path:
        pytest.skip("no mpiexec")
    return path
