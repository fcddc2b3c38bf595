# SPDX-License-Identifier: BSD-3-Clause
"""Where the package finds libzevra: ZEVRA_LIBRARY, else its own; a package built for an installed
zevra (ZEVRA_PREFIX), the prefix recorded at build time, its own installation prefix, then the
system's loader; each tried in a fresh interpreter."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import zevra

PACKAGE = Path(zevra.__file__).resolve().parent


def run_python(code, env_changes, path):
    env = {k: v for k, v in os.environ.items() if k not in ("ZEVRA_LIBRARY", "ZEVRA_INFO", "LD_LIBRARY_PATH")}
    env.update(env_changes)
    env["PYTHONPATH"] = str(path)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, cwd="/")


@pytest.fixture
def installed(tmp_path):
    """A copy of this package, with its own library, under tmp/prefix/lib/pythonX.Y/site-packages."""
    site = tmp_path / "prefix" / "lib" / f"python{sys.version_info[0]}.{sys.version_info[1]}" / "site-packages"
    shutil.copytree(PACKAGE, site / "zevra", ignore=shutil.ignore_patterns("__pycache__"))
    return site


@pytest.fixture
def built_for_prefix(installed, tmp_path):
    """The copy as ZEVRA_PREFIX=tmp/recorded pip install builds it: without a library of its own."""
    (installed / "zevra" / "libzevra.so.0").unlink()
    (installed / "zevra" / "zevra-info").unlink()
    (installed / "zevra" / "_prefix.py").write_text(f"PREFIX = {str(tmp_path / 'recorded')!r}\n")
    return installed


def put_library(directory):
    directory.mkdir(parents=True, exist_ok=True)
    shutil.copy(os.path.realpath(zevra.library_path), directory / "libzevra.so.0")
    return directory / "libzevra.so.0"


PRINT_PATH = "import zevra; print(zevra.library_path)"


def test_the_package_loads_its_own_library_whatever_else_there_is(installed, tmp_path):
    assert zevra._library.BUNDLED and os.path.dirname(os.path.realpath(zevra.library_path)) == str(PACKAGE)
    put_library(tmp_path / "prefix" / "lib")
    put_library(tmp_path / "loader")
    done = run_python(PRINT_PATH, {"LD_LIBRARY_PATH": str(tmp_path / "loader")}, installed)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str(installed / "zevra" / "libzevra.so.0")


def test_a_package_whose_own_library_is_missing_says_so(installed, tmp_path):
    (installed / "zevra" / "libzevra.so.0").unlink()
    put_library(tmp_path / "prefix" / "lib")
    done = run_python("import zevra", {}, installed)
    assert done.returncode != 0
    assert "cannot load the package's own library" in done.stderr and "set ZEVRA_LIBRARY" in done.stderr


def test_zevra_library_names_the_file(installed, tmp_path):
    library = put_library(tmp_path / "elsewhere")
    put_library(tmp_path / "prefix" / "lib")
    done = run_python(PRINT_PATH, {"ZEVRA_LIBRARY": str(library)}, installed)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str(library)


def test_a_zevra_library_that_cannot_be_loaded_is_an_import_error_naming_it(installed, tmp_path):
    put_library(tmp_path / "prefix" / "lib")
    done = run_python("import zevra", {"ZEVRA_LIBRARY": str(tmp_path / "missing.so")}, installed)
    assert done.returncode != 0
    assert f"cannot load ZEVRA_LIBRARY={tmp_path / 'missing.so'}" in done.stderr


def test_a_zevra_library_that_is_another_library_is_an_import_error_naming_the_symbol(installed):
    with open("/proc/self/maps") as maps:
        libc = next(fields[5] for fields in map(str.split, maps) if len(fields) >= 6 and "/libc.so" in fields[5])
    done = run_python("import zevra", {"ZEVRA_LIBRARY": libc}, installed)
    assert done.returncode != 0
    assert "ImportError" in done.stderr and "AttributeError" not in done.stderr, done.stderr
    assert f"zevra: {libc} does not export zevLibrary_Init" in done.stderr, done.stderr


def test_the_extension_does_not_need_the_library_to_load(installed):
    """The ufuncs' module opens the library itself (so that ZEVRA_LIBRARY can choose it): loaded
    alone, where no libzevra is found, it needs none."""
    code = (f"import sys; sys.path.insert(0, {str(installed / 'zevra')!r}); "
            "import _zevra as module; print(module.version)")
    done = run_python(code, {}, installed)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == zevra.__version__


def test_built_for_an_installed_zevra_the_prefix_the_package_is_installed_under(built_for_prefix, tmp_path):
    library = put_library(tmp_path / "prefix" / "lib")
    done = run_python(PRINT_PATH, {}, built_for_prefix)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str(library)


def test_built_for_an_installed_zevra_the_recorded_prefix_comes_first(built_for_prefix, tmp_path):
    put_library(tmp_path / "prefix" / "lib")
    library = put_library(tmp_path / "recorded" / "lib")
    done = run_python(PRINT_PATH, {}, built_for_prefix)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str(library)


def test_built_for_an_installed_zevra_then_the_system_loader(built_for_prefix, tmp_path):
    library = put_library(tmp_path / "loader")
    done = run_python(PRINT_PATH, {"LD_LIBRARY_PATH": str(tmp_path / "loader")}, built_for_prefix)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str(library)


def test_built_for_an_installed_zevra_nowhere_is_an_import_error_saying_where_it_looked(built_for_prefix, tmp_path):
    done = run_python("import zevra", {}, built_for_prefix)
    if done.returncode == 0:
        pytest.skip("a libzevra.so.0 is installed for the system's loader")
    assert "set ZEVRA_LIBRARY" in done.stderr and str(tmp_path / "recorded" / "lib" / "libzevra.so.0") in done.stderr


def test_no_assert_in_the_package_calls_anything():
    """python -O drops assert statements, and every call inside them with them."""
    import ast

    for source in PACKAGE.glob("*.py"):
        for node in ast.walk(ast.parse(source.read_text())):
            if isinstance(node, ast.Assert):
                calls = [n for n in ast.walk(node.test) if isinstance(n, (ast.Call, ast.NamedExpr))]
                assert not calls, f"{source.name}:{node.lineno}: an assert that calls something"


def test_the_binding_is_the_version_of_the_library():
    assert zevra.__version__ == ".".join(map(str, zevra.library_version))


def test_the_package_has_type_stubs_for_every_public_name():
    import ast

    stubs = ast.parse((PACKAGE / "__init__.pyi").read_text())
    declared = {node.target.id for node in stubs.body if isinstance(node, ast.AnnAssign)}
    declared |= {node.name for node in stubs.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert set(zevra.__all__) | {"__version__"} <= declared
    assert {"add", "subtract", "multiply", "negate", "multiply_add", "dot", "sum_squares", "exp", "log", "sin",
            "tan"} <= set(zevra.__all__)
    assert (PACKAGE / "py.typed").exists()
    methods = {node.name for node in next(n for n in stubs.body if getattr(n, "name", "") == "Generator").body
               if isinstance(node, ast.FunctionDef)}
    assert {name for name in vars(zevra.Generator) if not name.startswith("_")} <= methods


def test_the_library_is_loaded_and_initialised_once():
    from zevra import _zevra

    with pytest.raises(RuntimeError, match="loaded already"):
        _zevra.load(zevra.library_path)
