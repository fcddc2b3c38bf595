# SPDX-License-Identifier: BSD-3-Clause
"""zevra.processor() against the library's own queries and against `zevra-info --json`."""

import json
import os
import subprocess
import sys

import pytest

import zevra
from zevra import _processor, _zevra


def zevra_info_json():
    program = os.environ.get("ZEVRA_INFO") or _processor.zevra_info()[0]
    if not program:
        pytest.skip("no zevra-info of this zevra version: set ZEVRA_INFO")
    return json.loads(subprocess.run([program, "--json"], capture_output=True, check=True, text=True).stdout)


def test_the_description_is_the_one_zevra_info_prints():
    description, info = zevra.processor(), zevra_info_json()
    assert description["architecture"] == info["architecture"]["text"] == "x86"
    assert description["vendor"] == info["vendor"]["text"]
    assert description["microarchitecture"] == info["microarchitecture"]["text"]
    assert description["microarchitecture_code"] == info["microarchitecture"]["value"]
    assert description["model_name"] == info["model_name"]
    assert description["full_name"] == info["full_name"]
    assert description["logical_processors"] == info["logical_processors"] >= 1
    for group in ("isa", "simd", "system"):
        listed = info[f"{group}_features"]
        assert description["feature_masks"][group] == int(listed["mask"], 16)
        assert description[f"{group}_features"] == {bit["bit"]: bit["text"] for bit in listed["bits"]}
    for level, cache in description["caches"].items():
        assert cache == (info["caches"][level] or {"size": 0})["size"]
    assert description["implementations"] == info["implementations"]
    reached = {export for loops in _zevra.loops().values() for _, export, _, _ in loops}
    reached |= {scalar for loops in _zevra.loops().values() for *_, scalar in loops if scalar}
    assert set(description["implementations"]) == reached
    assert description["zevra_info"] is not None


def test_every_x86_64_processor_has_sse2_and_the_os_saves_its_registers():
    description = zevra.processor()
    assert description["simd_features"][8] == "SSE 2 instruction set"
    assert description["system_features"][33] == "SSE registers"
    assert description["caches"]["level1_data"] > 0


def test_without_zevra_info_the_implementations_are_unknown(monkeypatch):
    monkeypatch.delenv("ZEVRA_INFO", raising=False)
    monkeypatch.setattr(_processor, "_zevra_info_candidates", lambda: [])
    _processor.zevra_info.cache_clear()
    try:
        description = zevra.processor()
        assert description["implementations"] is None and description["zevra_info"] is None
        assert description["vendor"]
    finally:
        _processor.zevra_info.cache_clear()


@pytest.mark.parametrize("printed", [None, "[]", '"zevra"', "42", '{"version": 5}', '{"microarchitecture": []}',
                                     '{"implementations": "none"}', "not json",
                                     '{"version": "0.0.0.0", "processor": "running"}'])
def test_a_zevra_info_that_fails_or_prints_something_else_gives_no_implementations(printed, tmp_path, monkeypatch):
    """Found beside the library or on PATH, it is passed over; named by ZEVRA_INFO, a warning
    says what it did (None: a program that fails)."""
    program = tmp_path / "zevra-info"
    if printed is None:
        program.write_text("#!/bin/sh\necho broken >&2\nexit 3\n")
    else:
        program.write_text(f"#!/bin/sh\ncat <<'EOF'\n{printed}\nEOF\n")
    program.chmod(0o755)
    monkeypatch.delenv("ZEVRA_INFO", raising=False)
    monkeypatch.setattr(_processor, "_zevra_info_candidates", lambda: [program])
    _processor.zevra_info.cache_clear()
    try:
        description = zevra.processor()
        assert description["implementations"] is None and description["zevra_info"] is None
        monkeypatch.setenv("ZEVRA_INFO", str(program))
        _processor.zevra_info.cache_clear()
        with pytest.warns(RuntimeWarning, match="failed \\(3\\): broken|printed no zevra-info description|describes zevra"):
            description = zevra.processor()
        assert description["implementations"] is None and description["zevra_info"] is None
        assert description["vendor"]
    finally:
        _processor.zevra_info.cache_clear()


def test_texts_of_values_without_one_are_none():
    assert _processor.text(2, 13) is None  # no vendor 13
    assert _processor.text(2, 41) == "Institute of Computing Technology"


def test_python_O_gives_the_same_description():
    """The library's queries are calls of their own, not inside assert statements, which -O drops."""
    keys = ("vendor", "microarchitecture", "logical_processors", "feature_masks", "caches")
    code = f"import json, zevra; d = zevra.processor(); print(json.dumps({{k: d[k] for k in {keys!r}}}))"
    done = subprocess.run([sys.executable, "-O", "-c", code], capture_output=True, text=True, check=True)
    description = zevra.processor()
    assert json.loads(done.stdout) == {key: description[key] for key in keys}
    assert description["logical_processors"] >= 1 and description["feature_masks"]["simd"] != 0
