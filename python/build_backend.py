# SPDX-License-Identifier: BSD-3-Clause
"""The package's build backend (PEP 517): `pip install ./python` and `pip wheel ./python`.

The project's own CMake builds libzevra.so, zevra-info and the extension zevra._zevra, and
installs them with the package's Python files into a staging folder (the component
zevra_python of the top-level CMakeLists.txt, configured with ZEVRA_PYTHON_PACKAGE=ON); this
module zips that folder into a wheel. The package then holds its own library: importing it
needs no installed libzevra and no environment variable.

It needs nothing from a package index, so pip's isolated build works offline: cmake (with ninja
when there is one), a C++ compiler, Python.h and numpy's headers, all from Debian's packages.
pip hides the interpreter's own packages from an isolated build, numpy among them; CMake looks
for numpy with the interpreter as the installed package will run it, which sees them.

ZEVRA_PREFIX=/opt/zevra at build time makes a package without a library of its own, which
loads the libzevra.so.0 of that prefix (then of the prefix the package is installed under, then
the system's loader's). CMAKE_BUILD_PARALLEL_LEVEL, CC, CXX, CFLAGS and CXXFLAGS reach the build
as they reach any CMake build. There is no source distribution: the package is built from the
project's tree, one folder up.
"""

import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import sysconfig
import zipfile
from pathlib import Path

try:
    import tomllib
except ImportError:  # Python before 3.11
    import tomli as tomllib

PACKAGE = Path(__file__).resolve().parent
ROOT = PACKAGE.parent


def _tags():
    """The wheel's tags for this interpreter: cp311-cp311-linux_x86_64."""
    interpreter = f"cp{sys.version_info[0]}{sys.version_info[1]}"
    abi = interpreter + ("d" if sysconfig.get_config_var("Py_DEBUG") else "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return interpreter, abi, platform


def _environment():
    # pip's PYTHONPATH hides every installed package from the interpreter: the build looks for
    # numpy as the package will find it.
    return {name: value for name, value in os.environ.items() if name != "PYTHONPATH"}


def _run(*command):
    subprocess.run([str(part) for part in command], check=True, env=_environment(), stdout=sys.stderr)


def _build(folder):
    """Configures and builds the project in folder, installs the package's component into
    folder/stage, and returns what CMake wrote of it (python_package.json): version and files."""
    generator = ["-G", "Ninja"] if shutil.which("ninja") else []
    prefix = os.environ.get("ZEVRA_PREFIX", "")
    _run("cmake", "-S", ROOT, "-B", folder, *generator, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
         "-DZEVRA_PYTHON_PACKAGE=ON", f"-DZEVRA_PYTHON_LIBRARY_PREFIX={prefix}", f"-DPython3_EXECUTABLE={sys.executable}",
         "-DPython3_FIND_STRATEGY=LOCATION")
    _run("cmake", "--build", folder, "--target", "zevra_python_package")
    stage = folder / "stage"
    shutil.rmtree(stage, ignore_errors=True)
    _run("cmake", "--install", folder, "--component", "zevra_python", "--prefix", stage)
    return json.loads((folder / "python_package.json").read_text()), stage


def _metadata(version):
    project = tomllib.loads((PACKAGE / "pyproject.toml").read_text())["project"]
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {version}",
             f"Summary: {project['description']}", f"License: {project['license']['text']}",
             f"Requires-Python: {project['requires-python']}"]
    lines += [f"Requires-Dist: {dependency}" for dependency in project["dependencies"]]
    lines += [f"Classifier: {classifier}" for classifier in project["classifiers"]]
    return "\n".join(lines) + "\n"


def _digest(data):
    return "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()


def _write_wheel(wheel_directory, name, version, stage):
    interpreter, abi, platform = _tags()
    tag = f"{interpreter}-{abi}-{platform}"
    wheel = Path(wheel_directory) / f"{name}-{version}-{tag}.whl"
    info = f"{name}-{version}.dist-info"
    extra = {f"{info}/METADATA": _metadata(version).encode(),
             f"{info}/WHEEL": (f"Wheel-Version: 1.0\nGenerator: zevra build_backend\nRoot-Is-Purelib: false\n"
                               f"Tag: {tag}\n").encode()}
    licence = ROOT / "LICENSE"
    if licence.exists():
        extra[f"{info}/LICENSE"] = licence.read_bytes()
    record = []
    with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as archive:

        def add(path, data, mode=0o644):
            entry = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data)
            record.append(f"{path},{_digest(data)},{len(data)}")

        for file in sorted(path for path in stage.rglob("*") if path.is_file()):
            add(file.relative_to(stage).as_posix(), file.read_bytes(), 0o755 if os.access(file, os.X_OK) else 0o644)
        for path, data in extra.items():
            add(path, data)
        record.append(f"{info}/RECORD,,")
        add(f"{info}/RECORD", ("\n".join(record) + "\n").encode())
    return wheel.name


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    interpreter, abi, platform = _tags()
    # In the project's tree, as setuptools' build/, beside the other build folders (build*/): a
    # second build only compiles what changed.
    folder = ROOT / "build-python" / f"{interpreter}-{abi}-{platform}"
    built, stage = _build(folder)
    return _write_wheel(wheel_directory, "zevra", built["version"], stage)
