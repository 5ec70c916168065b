"""pip installs the package offline, from Debian's setuptools alone."""

import importlib.util
import os
import shutil
import subprocess
import sys

import pytest

from conftest import REPO


def test_pip_installs_offline_without_build_isolation(tmp_path):
    for module in ("pip", "setuptools", "wheel"):
        if importlib.util.find_spec(module) is None:
            pytest.skip(f"no {module} (Debian: python3-{module})")
    # A copy: an in-tree build leaves its build/ and egg-info behind.
    source = tmp_path / "source"
    shutil.copytree(os.path.join(REPO, "python"), source,
                    ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__", "tests"))
    target = tmp_path / "target"
    env = dict(os.environ, PIP_ROOT_USER_ACTION="ignore", PIP_DISABLE_PIP_VERSION_CHECK="1")
    install = subprocess.run([sys.executable, "-m", "pip", "install", "--no-index",
                              "--no-build-isolation", "--target", str(target), str(source)],
                             capture_output=True, text=True, env=env, timeout=300)
    assert install.returncode == 0, install.stdout + install.stderr
    probe = subprocess.run([sys.executable, "-c",
                            "import vrpsolve; print(vrpsolve.__file__, vrpsolve.__version__, "
                            "callable(vrpsolve.solve))"],
                           capture_output=True, text=True, cwd=tmp_path,
                           env=dict(env, PYTHONPATH=str(target)))
    assert probe.returncode == 0, probe.stderr
    where, version, callable_solve = probe.stdout.split()
    assert where.startswith(str(target)) and callable_solve == "True"
