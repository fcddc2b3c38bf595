# SPDX-License-Identifier: BSD-3-Clause
"""zevra.processor(): what the library knows about this processor, and what it runs here."""

import ctypes
import json
import os
import shutil
import subprocess
import warnings
from functools import lru_cache
from pathlib import Path

from . import _library
from ._library import STATUS_OK, declare

_get_string = declare("zevLibrary_GetString", ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p,
                      ctypes.POINTER(ctypes.c_uint64))
_INSUFFICIENT_BUFFER = 8


def _checked(name, status):
    # A call, not an assert around it: python -O drops asserts, and the call with them.
    if status != STATUS_OK:
        raise RuntimeError(f"zevra: {name} failed with status {status}")


def _query(name, kind=ctypes.c_uint32):
    function = declare(name, ctypes.POINTER(kind))

    def read():
        value = kind()
        _checked(name, function(ctypes.byref(value)))
        return value.value

    return read


_architecture = _query("zevLibrary_GetCpuArchitecture")
_vendor = _query("zevLibrary_GetCpuVendor")
_microarchitecture = _query("zevLibrary_GetCpuMicroarchitecture")
_masks = {
    "isa": _query("zevLibrary_GetCpuIsaFeatures", ctypes.c_uint64),
    "simd": _query("zevLibrary_GetCpuSimdFeatures", ctypes.c_uint64),
    "system": _query("zevLibrary_GetCpuSystemFeatures", ctypes.c_uint64),
}
_cores = _query("zevLibrary_GetLogicalCoresCount")
_data_cache = declare("zevLibrary_GetCpuDataCacheSize", ctypes.c_uint32, ctypes.POINTER(ctypes.c_uint32))
_instruction_cache = declare("zevLibrary_GetCpuInstructionCacheSize", ctypes.c_uint32, ctypes.POINTER(ctypes.c_uint32))

# zevEnumeration selectors: the feature groups are 0x100 * group + architecture.
_MICROARCHITECTURE, _MODEL_NAME, _FULL_NAME = 3, 4, 5
_FEATURE_GROUPS = {"isa": 0x100, "simd": 0x200, "system": 0x300}


def text(enumeration, value=0):
    """The text zevLibrary_GetString gives for a value of an enumeration, or None if it has none."""
    length = ctypes.c_uint64(256)
    while True:
        buffer = ctypes.create_string_buffer(length.value)
        status = _get_string(enumeration, value, buffer, ctypes.byref(length))
        if status == STATUS_OK:
            return buffer.raw[: length.value].decode("ascii", "replace")
        if status != _INSUFFICIENT_BUFFER:
            return None


def _cache(function, level):
    size = ctypes.c_uint32()
    _checked(f"the cache query of level {level}", function(level, ctypes.byref(size)))
    return size.value


def _zevra_info_candidates():
    """zevra-info beside the loaded library (the package's own, in the package), else in
    prefix/bin for a library in prefix/lib or prefix/lib/<multiarch>, in the prefixes searched
    for the library, on PATH."""
    library = Path(os.path.realpath(_library.path))
    places = [library.parent, library.parent.parent / "bin", library.parent.parent.parent / "bin"]
    places += [path.parent.parent / "bin" for path in _library.candidates()]
    candidates = [place / "zevra-info" for place in places]
    on_path = shutil.which("zevra-info")
    if on_path:
        candidates.append(Path(on_path))
    return candidates


def _describes_this_library(info):
    version = ".".join(str(part) for part in _library.version)
    return (info.get("version") == version and info.get("processor") == "running" and "implementations" in info
            and info.get("microarchitecture", {}).get("value") == _microarchitecture()
            and all(info.get(f"{group}_features", {}).get("mask") == f"0x{read():016x}"
                    for group, read in _masks.items()))


def _run_zevra_info(program):
    """The description that program --json prints; RuntimeError if it fails or prints anything
    else than a description (a program of that name that is not zevra-info, or a broken one)."""
    done = subprocess.run([str(program), "--json"], capture_output=True, text=True, timeout=60, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"{program} --json failed ({done.returncode}): {done.stderr.strip()}")
    try:
        info = json.loads(done.stdout)
    except ValueError:
        info = None
    objects = ["microarchitecture", "implementations"] + [f"{group}_features" for group in _masks]
    if not isinstance(info, dict) or not all(isinstance(info.get(key, {}), dict) for key in objects):
        raise RuntimeError(f"{program} --json printed no zevra-info description")
    return info


@lru_cache(maxsize=None)
def zevra_info():
    """(path, description) of the first zevra-info whose --json describes this same library
    version on this processor, or (None, None). An explicit ZEVRA_INFO is the only one tried:
    when it fails or describes something else, a RuntimeWarning says so and there is none."""
    explicit = os.environ.get("ZEVRA_INFO")
    if explicit:
        try:
            info = _run_zevra_info(explicit)
        except (OSError, RuntimeError, subprocess.TimeoutExpired) as error:
            warnings.warn(f"zevra: ZEVRA_INFO={explicit} gives no description: {error}", RuntimeWarning, stacklevel=3)
            return None, None
        if not _describes_this_library(info):
            warnings.warn(f"zevra: ZEVRA_INFO={explicit} describes zevra {info.get('version')}, not the loaded "
                          f"library {_library.path}", RuntimeWarning, stacklevel=3)
            return None, None
        return explicit, info
    for candidate in _zevra_info_candidates():
        if not candidate.is_file() or not os.access(candidate, os.X_OK):
            continue
        try:
            info = _run_zevra_info(candidate)
        except (OSError, RuntimeError, ValueError, subprocess.TimeoutExpired):
            continue
        if _describes_this_library(info):
            return str(candidate), info
    return None, None


def processor():
    """The processor as zevra describes it, as a dict of texts and numbers:

    architecture, vendor, microarchitecture (texts) and microarchitecture_code; model_name and
    full_name; isa_features, simd_features, system_features ({bit number: text} of every bit
    set) and their masks in feature_masks; logical_processors; caches (bytes, 0 when not found);
    implementations, {export name: kind of implementation} for the 54 computational functions.

    The choice of implementation is not visible through the C interface; it comes from
    `zevra-info --json` (ZEVRA_INFO, else the one installed beside the library, else on PATH)
    when that program is the same zevra version and describes this processor the same way.
    Without one, implementations is None and zevra_info names no program.
    """
    architecture = _architecture()
    microarchitecture = _microarchitecture()
    description = {
        "architecture": text(1, architecture),
        "vendor": text(2, _vendor()),
        "microarchitecture": text(_MICROARCHITECTURE, microarchitecture),
        "microarchitecture_code": microarchitecture,
        "model_name": text(_MODEL_NAME),
        "full_name": text(_FULL_NAME),
        "feature_masks": {},
        "logical_processors": _cores(),
    }
    for group, read in _masks.items():
        mask = read()
        selector = _FEATURE_GROUPS[group] + architecture
        description["feature_masks"][group] = mask
        description[f"{group}_features"] = {bit: text(selector, bit) for bit in range(64) if mask >> bit & 1}
    description["caches"] = {
        "level1_instruction": _cache(_instruction_cache, 1),
        "level1_data": _cache(_data_cache, 1),
        "level2": _cache(_data_cache, 2),
        "level3": _cache(_data_cache, 3),
    }
    program, info = zevra_info()
    description["implementations"] = dict(info["implementations"]) if info else None
    description["zevra_info"] = program
    return description
