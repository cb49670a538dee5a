"""The package as its users install it: pip into a virtual environment, a
wheel and an sdist by `python3 -m build`, both through the in-tree backend.

The builds reuse the build folder of these tests (its extension is built
already), so they take a second: the backend's own CMake configuration is
what `pip install .` runs on a fresh machine."""

import importlib.util
import os
import subprocess
import warnings
import sys
import tarfile
import zipfile

import pytest

import dune_erosion as de

SOURCE = os.path.abspath(os.environ.get("DUNE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.path.abspath(os.environ.get("DUNE_BUILD_DIR", os.path.join(SOURCE, "build", "Release")))
EXAMPLE = os.path.join(SOURCE, "examples", "county")


def outside_the_build_tree():
    """This environment without the build folder on PYTHONPATH."""
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    return env


def run_python(python, code, env=None, cwd=None):
    return subprocess.run([str(python), "-c", code], capture_output=True, text=True, env=env, cwd=cwd)


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A venv made with --system-site-packages (Debian's numpy and pandas), the package pip-installed in it."""
    d = tmp_path_factory.mktemp("venv")
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(d)], check=True)
    python = d / "bin" / "python"
    # The venv has no pip of its own: the system's, seen through the system site-packages, installs into it.
    done = subprocess.run([str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index",
                           "--config-settings", f"build-dir={BUILD_DIR}", SOURCE],
                          capture_output=True, text=True, env=outside_the_build_tree(), cwd=d)
    assert done.returncode == 0, done.stdout + done.stderr
    return python


def test_pip_installs_the_package_into_a_venv_and_it_runs_as_the_build(venv, tmp_path):
    code = (f"import dune_erosion as de, os, sys, warnings\n"
            f"warnings.simplefilter('ignore')\n"
            f"assert de.__file__.startswith(sys.prefix), de.__file__\n"
            f"assert os.path.exists(os.path.join(os.path.dirname(de.__file__), 'py.typed'))\n"
            f"de.run(de.read_county({EXAMPLE!r})).write({str(tmp_path)!r})\n")
    done = run_python(venv, code, env=outside_the_build_tree(), cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # the example county runs clean
        expected = de.run(de.read_county(EXAMPLE)).files
    for name in de.FILES:
        assert (tmp_path / name).read_bytes() == expected[name], name


def test_build_makes_an_sdist_and_a_wheel_from_it(tmp_path):
    done = subprocess.run([sys.executable, "-m", "build", "--no-isolation", "-C", f"build-dir={BUILD_DIR}",
                           "--outdir", str(tmp_path), SOURCE], capture_output=True, text=True,
                          env=outside_the_build_tree(), cwd=tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    [sdist] = tmp_path.glob("dune_erosion-*.tar.gz")
    [wheel] = tmp_path.glob("dune_erosion-*-cp3*-linux_*.whl")
    base = sdist.name[:-len(".tar.gz")]
    with tarfile.open(sdist) as t:
        members = set(t.getnames())
    assert {f"{base}/{n}" for n in ("PKG-INFO", "pyproject.toml", "CMakeLists.txt", "src/bindings/python_module.cc",
                                    "python/dune_erosion/__init__.py")} <= members
    assert not any("/build/" in m or "__pycache__" in m for m in members)
    with zipfile.ZipFile(wheel) as z:
        names = set(z.namelist())
        metadata = z.read(f"{base}.dist-info/METADATA").decode()
    assert {"dune_erosion/__init__.py", "dune_erosion/py.typed", "dune_erosion/_build.py",
            f"{base}.dist-info/RECORD"} <= names
    assert any(n.startswith("dune_erosion/_dune_erosion.cpython-") for n in names)
    assert f"Version: {de.__version__}" in metadata and "Requires-Dist: numpy" in metadata


def test_cmake_is_a_build_requirement_only_where_the_machine_has_none(monkeypatch, tmp_path):
    spec = importlib.util.spec_from_file_location(
        "dune_erosion_build", os.path.join(SOURCE, "python", "build_backend", "dune_erosion_build.py"))
    backend = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(backend)
    assert backend.get_requires_for_build_wheel() == []
    monkeypatch.setenv("PATH", str(tmp_path))
    assert backend.get_requires_for_build_wheel() == ["cmake>=3.20"]


def test_a_python_without_numpy_is_told_which_python_the_package_was_built_for():
    # -S: without the site packages, where numpy is.
    done = subprocess.run([sys.executable, "-S", "-c", "import dune_erosion"], capture_output=True, text=True)
    assert done.returncode != 0
    last = done.stderr.strip().splitlines()[-1]
    assert last.startswith(f"ImportError: dune_erosion was built for Python {sys.version.split()[0]} (")
    assert "No module named 'numpy'" in last and f"this is Python {sys.version.split()[0]} ({sys.executable})" in last
