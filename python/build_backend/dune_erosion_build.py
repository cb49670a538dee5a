"""The build backend of the dune_erosion package (PEP 517), kept in the tree.

The extension is built by the project's own CMake, as ``make`` builds it, so
the package runs the model as compiled for the program; the wheel holds the
Python sources of python/dune_erosion, the extension and the generated
``_build.py`` that names the Python it was built for.

Config settings (``pip install -C build-dir=DIR .``, ``python3 -m build -C build-dir=DIR``):

``build-dir``
    The CMake build folder. Default: ``build/python-TAG`` in the source tree
    (TAG as ``cpython-311``), kept so that a second install rebuilds only what
    changed. A folder that is configured already (``build/Release`` of
    ``make test``) is built as it is configured, never configured again: its
    extension must be for the Python that runs the build.
``build-type``
    CMake's build type for a folder configured here (Release).

CMake 3.20 or later is asked for as a build requirement only when the
machine has none.
"""

from __future__ import annotations

import base64
import csv
import hashlib
import io
import os
import re
import subprocess
import sys
import sysconfig
import tarfile
import zipfile

try:
    import tomllib
except ImportError:  # before Python 3.11
    import tomli as tomllib

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGE = "dune_erosion"
# What an sdist holds: everything the extension's build and the package's
# pages need.
SDIST_PATHS = ("CMakeLists.txt", "pyproject.toml", "README.md", "src", "python", "doc", "examples")
CMAKE_MINIMUM = (3, 20)


def _project():
    with open(os.path.join(SOURCE, "pyproject.toml"), "rb") as f:
        project = tomllib.load(f)["project"]
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        # The one place the version is kept: the CMake project's.
        project["version"] = re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)
    return project


def _name(project):
    return re.sub(r"[-_.]+", "_", project["name"]).lower()


def _metadata(project):
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {project['version']}",
             f"Summary: {project['description']}", f"Requires-Python: {project['requires-python']}"]
    lines += [f"Requires-Dist: {r}" for r in project.get("dependencies", [])]
    for extra, requirements in project.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        lines += [f"Requires-Dist: {r}; extra == \"{extra}\"" for r in requirements]
    lines.append("Description-Content-Type: text/markdown")
    with open(os.path.join(SOURCE, project["readme"]), encoding="utf-8") as f:
        readme = f.read()
    return "\n".join(lines) + "\n\n" + readme


def _cmake_version():
    """The version of the cmake on PATH, None when there is none."""
    try:
        out = subprocess.run(["cmake", "--version"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    found = re.search(r"version (\d+)\.(\d+)", out)
    return (int(found.group(1)), int(found.group(2))) if found else None


def get_requires_for_build_wheel(config_settings=None):
    version = _cmake_version()
    return [] if version and version >= CMAKE_MINIMUM else ["cmake>=%d.%d" % CMAKE_MINIMUM]


def get_requires_for_build_sdist(config_settings=None):
    return []


def _tag():
    """The wheel's tag for this interpreter: cp311-cp311-linux_x86_64."""
    python = f"{sys.implementation.name[:2]}{sys.version_info[0]}{sys.version_info[1]}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{python}-{python}-{platform}"


def _setting(config_settings, name, default):
    value = (config_settings or {}).get(name, default)
    return value[-1] if isinstance(value, list) else value


def _run(command):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, stdout=sys.stderr)


def _build_extension(config_settings):
    """Builds the extension with CMake; returns the built package folder."""
    build_dir = os.path.abspath(_setting(config_settings, "build-dir",
                                         os.path.join(SOURCE, "build", f"python-{sys.implementation.cache_tag}")))
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        import pybind11
        _run(["cmake", "-S", SOURCE, "-B", build_dir,
              "-DCMAKE_BUILD_TYPE=" + _setting(config_settings, "build-type", "Release"),
              "-DDUNE_BUILD_TESTS=OFF", "-DPython_EXECUTABLE=" + sys.executable,
              "-Dpybind11_DIR=" + pybind11.get_cmake_dir()])
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
    _run(["cmake", "--build", build_dir, "--target", "_dune_erosion", "-j", jobs])
    built = os.path.join(build_dir, "python", PACKAGE)
    extension = "_dune_erosion" + sysconfig.get_config_var("EXT_SUFFIX")
    if not os.path.exists(os.path.join(built, extension)):
        made = [n for n in os.listdir(built) if n.startswith("_dune_erosion.")] if os.path.isdir(built) else []
        raise RuntimeError(f"{build_dir}: no {extension} for this Python ({sys.executable}); the folder holds "
                           f"{made or 'no extension'}: it is configured for another Python, or without pybind11")
    return built, extension


def _package_files(built, extension):
    """(name in the wheel, path) of every file of the package."""
    sources = os.path.join(SOURCE, "python", PACKAGE)
    files = [(f"{PACKAGE}/{n}", os.path.join(sources, n)) for n in sorted(os.listdir(sources))
             if n.endswith(".py") or n == "py.typed"]
    return files + [(f"{PACKAGE}/_build.py", os.path.join(built, "_build.py")),
                    (f"{PACKAGE}/{extension}", os.path.join(built, extension))]


def _dist_info(project, tag):
    return {"METADATA": _metadata(project).encode(),
            "WHEEL": (f"Wheel-Version: 1.0\nGenerator: {__name__}\nRoot-Is-Purelib: false\nTag: {tag}\n").encode(),
            "top_level.txt": f"{PACKAGE}\n".encode()}


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    project = _project()
    info = f"{_name(project)}-{project['version']}.dist-info"
    os.makedirs(os.path.join(metadata_directory, info), exist_ok=True)
    for name, data in _dist_info(project, _tag()).items():
        with open(os.path.join(metadata_directory, info, name), "wb") as f:
            f.write(data)
    return info


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [name, f"sha256={digest}", str(len(data))]


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    built, extension = _build_extension(config_settings)
    tag = _tag()
    wheel = f"{_name(project)}-{project['version']}-{tag}.whl"
    info = f"{_name(project)}-{project['version']}.dist-info"
    records = []
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel), "w", zipfile.ZIP_DEFLATED) as z:
        entries = [(name, _read(path)) for name, path in _package_files(built, extension)]
        entries += [(f"{info}/{name}", data) for name, data in _dist_info(project, tag).items()]
        for name, data in entries:
            info_entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info_entry.external_attr = (0o755 if name.endswith(extension) else 0o644) << 16
            z.writestr(info_entry, data, zipfile.ZIP_DEFLATED)
            records.append(_record_line(name, data))
        text = io.StringIO()
        csv.writer(text, lineterminator="\n").writerows(records + [[f"{info}/RECORD", "", ""]])
        z.writestr(zipfile.ZipInfo(f"{info}/RECORD", date_time=(1980, 1, 1, 0, 0, 0)), text.getvalue())
    return wheel


def _sdist_members():
    for top in SDIST_PATHS:
        path = os.path.join(SOURCE, top)
        if os.path.isfile(path):
            yield top
            continue
        for root, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if d != "__pycache__")
            for n in sorted(files):
                yield os.path.relpath(os.path.join(root, n), SOURCE)


def build_sdist(sdist_directory, config_settings=None):
    project = _project()
    base = f"{_name(project)}-{project['version']}"
    with tarfile.open(os.path.join(sdist_directory, base + ".tar.gz"), "w:gz", format=tarfile.PAX_FORMAT) as t:
        for member in _sdist_members():
            t.add(os.path.join(SOURCE, member), f"{base}/{member}", recursive=False)
        pkg_info = _metadata(project).encode()
        entry = tarfile.TarInfo(f"{base}/PKG-INFO")
        entry.size = len(pkg_info)
        entry.mode = 0o644
        t.addfile(entry, io.BytesIO(pkg_info))
    return base + ".tar.gz"


__all__ = ["build_wheel", "build_sdist", "get_requires_for_build_wheel", "get_requires_for_build_sdist",
           "prepare_metadata_for_build_wheel"]
