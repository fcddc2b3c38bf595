# SPDX-License-Identifier: BSD-3-Clause
"""How fast zevra's ufuncs are, as numpy users call them, in ratios measured in one run.

    taskset -c 3 python3 ufunc_speed.py [--quick]

(with the package importable: PYTHONPATH=<site-packages of an install>, or an installed zevra;
ZEVRA_LIBRARY to pick a library). For each call and size it times, in interleaved rounds and
with the median of each, numpy's own ufunc, zevra's ufunc, and the zevra function called from C
on the same arrays (c_loop.c, built here with the C compiler: $CC, else cc), every call with out=.
It prints a table of the ratios and checks the speed targets:

1. what the layer adds to numpy's own dispatch, on 10 float64 elements with out=: zevra.negate
   (whose C function does next to nothing) at most 1.1 times np.negative's time, and zevra.exp
   less its C function's time at most 1.1 times np.exp's;
2. at 1 000 elements: zevra.exp at most 1.05 times np.exp's time;
3. from 1 000 elements up: each ufunc within 1.1 times the zevra function called from C;
4. on strided input (x[::2]): zevra no slower than numpy, for the functions and sizes where
   zevra's C function is faster than numpy's on contiguous data (from 1 000 elements up: below,
   the cost of a numpy call decides, which the first target covers).

A target that is missed is reported with what was measured. Timings on a shared machine swing;
the ratios of one run, from interleaved medians, are what counts.
"""

import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

import zevra
from zevra import _zevra

HERE = Path(__file__).resolve().parent


def c_timer():
    """time_calls from c_loop.c, compiled into a temporary shared library."""
    directory = Path(tempfile.mkdtemp(prefix="zevra-bench-"))
    library = directory / "c_loop.so"
    compiler = os.environ.get("CC", "cc")
    subprocess.run([compiler, "-O2", "-shared", "-fPIC", str(HERE / "c_loop.c"), "-o", str(library)], check=True)
    function = ctypes.CDLL(str(library)).time_calls
    function.argtypes = [ctypes.c_void_p] * 4 + [ctypes.c_uint64] * 2
    function.restype = ctypes.c_double
    return function


def batch(call, repetitions):
    """Nanoseconds per call over repetitions calls from Python."""
    start = time.perf_counter_ns()
    for _ in range(repetitions):
        call()
    return (time.perf_counter_ns() - start) / repetitions


class Case:
    """One call at one size: numpy's, zevra's and the C function's, on the same arrays."""

    def __init__(self, label, numpy_call, zevra_call, export=None, c_arrays=None):
        self.label, self.numpy_call, self.zevra_call = label, numpy_call, zevra_call
        self.export, self.c_arrays = export, c_arrays

    def measure(self, timer, rounds, budget):
        once = max(batch(self.zevra_call, 1), batch(self.numpy_call, 1), 1.0)
        repetitions = max(1, int(budget / once))
        times = {"numpy": [], "zevra": [], "C": []}
        address = _zevra.address(self.export) if self.export else None
        for _ in range(rounds):
            times["numpy"].append(batch(self.numpy_call, repetitions))
            times["zevra"].append(batch(self.zevra_call, repetitions))
            if address:
                x, y, out = self.c_arrays
                times["C"].append(timer(address, x.ctypes.data, y.ctypes.data if y is not None else None,
                                        out.ctypes.data, x.size, repetitions))
        return {what: statistics.median(values) for what, values in times.items() if values}


def cases(sizes, strided):
    rng = np.random.default_rng(1)
    for n in sizes:
        m = 2 * n if strided else n
        x = rng.uniform(-5.0, 5.0, m)
        positive = np.abs(x) + 0.5
        y = rng.uniform(-5.0, 5.0, m)
        out = np.empty(n)
        view = (lambda a: a[::2]) if strided else (lambda a: a)
        kind = "x[::2]" if strided else ""
        if not strided:
            yield n, Case("negate, out=", lambda s=x: np.negative(s, out=out), lambda s=x: zevra.negate(s, out=out),
                          "zevCore_Negate_V64f_V64f", (x, None, out))
        for name, data in [("exp", x), ("log", positive), ("sin", x), ("tan", x)]:
            export = f"zevMath_{name.capitalize()}_V64f_V64f"
            source = view(data)
            yield n, Case(f"{name}{' ' + kind if kind else ''}, out=", lambda f=getattr(np, name), s=source: f(s, out=out),
                          lambda f=getattr(zevra, name), s=source: f(s, out=out),
                          None if strided else export, (source, None, out))
        add_x, add_y = view(x), view(y)
        yield n, Case(f"add f64{' ' + kind if kind else ''}, out=", lambda: np.add(add_x, add_y, out=out),
                      lambda: zevra.add(add_x, add_y, out=out),
                      None if strided else "zevCore_Add_V64fV64f_V64f", (add_x, add_y, out))
        if not strided:
            a, b = rng.integers(0, 256, n, dtype=np.uint8), rng.integers(0, 256, n, dtype=np.uint8)
            wide = np.empty(n, np.uint16)
            yield n, Case("add uint8 -> uint16, out=", lambda: np.add(a, b, dtype=np.uint16, out=wide),
                          lambda: zevra.add(a, b, dtype=np.uint16, out=wide), "zevCore_Add_V8uV8u_V16u", (a, b, wide))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="fewer rounds and sizes, for a smoke test")
    options = parser.parse_args()
    sizes = [10, 1000, 100_000] if options.quick else [10, 1000, 100_000, 10_000_000]
    rounds, budget = (3, 2e5) if options.quick else (21, 4e6)
    timer = c_timer()
    print(f"zevra {zevra.__version__} ({zevra.library_path}) on {zevra.processor()['full_name']}, numpy {np.__version__}, "
          f"processors {sorted(os.sched_getaffinity(0))}")
    print(f"median of {rounds} interleaved rounds; numpy / zevra above 1: zevra faster; zevra / C: the ufunc's cost "
          f"over the C call\n")
    results = {}
    for strided in (False, True):
        for n, case in cases(sizes, strided):
            results[case.label, n] = case.measure(timer, rounds, budget)
    labels = list(dict.fromkeys(label for label, _ in results))
    header = "| call | " + " | ".join(f"{n:,}".replace(",", " ") for n in sizes) + " |"
    print("numpy / zevra (zevra / C where measured)\n")
    print(header)
    print("|---" * (len(sizes) + 1) + "|")
    for label in labels:
        cells = []
        for n in sizes:
            t = results[label, n]
            cell = f"{t['numpy'] / t['zevra']:.2f}"
            if "C" in t:
                cell += f" ({t['zevra'] / t['C']:.2f})"
            cells.append(cell)
        print(f"| {label} | " + " | ".join(cells) + " |")
    small = results["exp, out=", 10]
    print(f"\n10 elements, exp with out=: np.exp {small['numpy']:.0f} ns, zevra.exp {small['zevra']:.0f} ns, "
          f"C {small['C']:.0f} ns")

    missed = []
    negate = results["negate, out=", 10]
    layer = negate["zevra"] / negate["numpy"]
    beyond = (small["zevra"] - small["C"]) / small["numpy"]
    print(f"\n1. the layer on 10 float64 elements with out=: zevra.negate / np.negative = {layer:.2f}; "
          f"(zevra.exp - its C function) / np.exp = {beyond:.2f} (targets at most 1.1); zevra.exp / np.exp = "
          f"{small['zevra'] / small['numpy']:.2f}, of which the C function {small['C']:.0f} ns")
    if layer > 1.1 or beyond > 1.1:
        missed.append(1)
    thousand = results["exp, out=", 1000]
    ratio = thousand["zevra"] / thousand["numpy"]
    print(f"2. 1 000 float64 elements with out=: zevra.exp / np.exp = {ratio:.2f} (target at most 1.05)")
    if ratio > 1.05:
        missed.append(2)
    print("3. from 1 000 elements up, zevra ufunc / zevra from C (target at most 1.1):")
    for (label, n), t in results.items():
        if "C" in t and n >= 1000:
            ratio = t["zevra"] / t["C"]
            over = t["zevra"] - t["C"]
            note = "" if ratio <= 1.1 else f"  missed: {over:.0f} ns of the ufunc call over {t['C']:.0f} ns in C"
            print(f"   {label} at {n}: {ratio:.2f}{note}")
            if ratio > 1.1:
                missed.append(3)
    print("4. strided x[::2], numpy / zevra, from 1 000 elements up where zevra's C function is faster than numpy "
          "on contiguous data (target at least 1):")
    for (label, n), t in results.items():
        if "x[::2]" not in label or n < 1000:
            continue
        contiguous = results[label.replace(" x[::2]", ""), n]
        if contiguous["C"] < contiguous["numpy"]:
            ratio = t["numpy"] / t["zevra"]
            print(f"   {label} at {n}: {ratio:.2f}{'' if ratio >= 1 else '  missed'}")
            if ratio < 1:
                missed.append(4)
        else:
            print(f"   {label} at {n}: does not apply, numpy on contiguous data is faster than zevra's C function "
                  f"({contiguous['numpy']:.0f} ns against {contiguous['C']:.0f} ns)")
    print("\nall four targets met" if not missed else f"\ntargets missed: {sorted(set(missed))}")


if __name__ == "__main__":
    main()
