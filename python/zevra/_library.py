# SPDX-License-Identifier: BSD-3-Clause
"""Finding and loading libzevra.so, and the C types of the functions called through ctypes.

The extension zevra._zevra opens the library (dlopen) and looks up every export it calls (the
ufuncs' and the generator's); the processor queries and the texts are called through ctypes at
the addresses it gives, so that one file, loaded once, serves the whole package.
"""

import ctypes
import os
import re
import sys
from pathlib import Path

from . import _prefix, _zevra

SONAME = "libzevra.so.0"

# zevStatus values that the binding reports (the C interface has more).
STATUS_OK = 0
STATUS_INVALID_ARGUMENT = 3


class Version(ctypes.Structure):
    _fields_ = [
        ("major", ctypes.c_uint32),
        ("minor", ctypes.c_uint32),
        ("patchLevel", ctypes.c_uint32),
        ("build", ctypes.c_uint32),
        ("releaseName", ctypes.c_char_p),
    ]


HERE = Path(__file__).resolve().parent
#: Whether the package holds a library of its own (built without ZEVRA_PREFIX).
BUNDLED = not _prefix.PREFIX


def _package_prefix():
    """The prefix this package is installed under: the directory above lib/pythonX.Y/... (Debian's
    pip --prefix P puts packages in P/local/lib/python3.X/dist-packages, so P counts too)."""
    for parent in [HERE.parent, *HERE.parents]:
        if re.fullmatch(r"python\d+(\.\d+)?", parent.name) and parent.parent.name in ("lib", "lib64"):
            prefix = parent.parent.parent
            return [prefix, prefix.parent] if prefix.name == "local" else [prefix]
    return []


def _library_directories(prefix):
    prefix = Path(prefix)
    multiarch = getattr(sys.implementation, "_multiarch", None)
    directories = [prefix / "lib", prefix / "lib64"]
    if multiarch:
        directories.append(prefix / "lib" / multiarch)
    return directories


def candidates():
    """The files the library is looked for in, in order: the package's own, or, for a package
    built for an installed zevra, under the prefix recorded when it was built, then under the
    package's own prefix."""
    if BUNDLED:
        return [HERE / SONAME]
    prefixes = [_prefix.PREFIX] + _package_prefix()
    return [directory / SONAME for prefix in prefixes for directory in _library_directories(prefix)]


def load():
    """Loads libzevra: from ZEVRA_LIBRARY if set (and only from there), else the package's own,
    else (a package built for an installed zevra) from the first installation prefix that holds
    it, else through the system's loader. Returns the file the loader mapped. A file that loads
    but lacks an export is an ImportError naming both."""
    explicit = os.environ.get("ZEVRA_LIBRARY")
    if explicit:
        try:
            return _zevra.load(explicit)
        except OSError as error:
            raise ImportError(f"zevra: cannot load ZEVRA_LIBRARY={explicit}: {error}") from None
    if BUNDLED:
        try:
            return _zevra.load(str(HERE / SONAME))
        except OSError as error:
            raise ImportError(f"zevra: cannot load the package's own library: {error}; set ZEVRA_LIBRARY to "
                              f"the path of a libzevra.so.0") from None
    for path in candidates():
        if path.is_file():
            try:
                return _zevra.load(str(path))
            except OSError:
                continue
    try:
        return _zevra.load(SONAME)
    except OSError as error:
        looked = "\n  ".join(str(path) for path in candidates())
        raise ImportError(
            f"zevra: cannot find {SONAME}; set ZEVRA_LIBRARY to its path. Looked in:\n  {looked}\n"
            f"and asked the system's loader: {error}"
        ) from None


def declare(name, *argument_types, result=ctypes.c_uint32):
    """The library's function with its C prototype; ImportError if the library lacks it."""
    return ctypes.CFUNCTYPE(result, *argument_types)(_zevra.address(name))


path = load()
_version = declare("zevLibrary_GetVersion", result=ctypes.POINTER(Version))().contents
version = (_version.major, _version.minor, _version.patchLevel, _version.build)
release_name = _version.releaseName.decode("ascii", "replace")
