# SPDX-License-Identifier: BSD-3-Clause
"""How fast zevra.Generator draws against numpy's default_rng (PCG64), in ratios of interleaved
medians measured in one run, and the targets: random() at most 2 times numpy's time,
random(10**6) and integers(0, 100, 10**6) at most 1.0 times; with the time of the library's raw
stream alone (zevra's random32(2 * 10**6)), which bounds what random(10**6) can reach.

    taskset -c 3 python3 generator_speed.py
"""

import statistics
import time

import numpy as np

import zevra

CALLS = [
    ("random()", lambda g: g.random(), 2.0),
    ("random(10**6)", lambda g: g.random(10**6), 1.0),
    ("random(10**6, float32)", lambda g: g.random(10**6, dtype=np.float32), None),
    ("integers(0, 100, 10**6)", lambda g: g.integers(0, 100, 10**6), 1.0),
    ("uniform(-1, 1, 10**6)", lambda g: g.uniform(-1.0, 1.0, 10**6), None),
]


def per_call(call, generator, repetitions):
    start = time.perf_counter_ns()
    for _ in range(repetitions):
        call(generator)
    return (time.perf_counter_ns() - start) / repetitions


def main(rounds=21, budget=2e7):
    ours, theirs = zevra.Generator(1), np.random.default_rng(1)
    print(f"zevra {zevra.__version__} ({zevra.library_path}), numpy {np.__version__}; median of {rounds} "
          f"interleaved rounds\n")
    print("| call | numpy | zevra | zevra / numpy | target |")
    print("|---|---|---|---|---|")
    missed = []
    for label, call, target in CALLS:
        repetitions = max(1, int(budget / max(per_call(call, ours, 1), 1.0)))
        times = {"numpy": [], "zevra": []}
        for _ in range(rounds):
            times["numpy"].append(per_call(call, theirs, repetitions))
            times["zevra"].append(per_call(call, ours, repetitions))
        numpy_time, zevra_time = (statistics.median(times[k]) for k in ("numpy", "zevra"))
        ratio = zevra_time / numpy_time
        unit, scale = ("ns", 1) if numpy_time < 1e4 else ("us", 1e3)
        mark = "" if target is None else f"at most {target}" + ("" if ratio <= target else ", missed")
        print(f"| {label} | {numpy_time / scale:.1f} {unit} | {zevra_time / scale:.1f} {unit} | {ratio:.2f} | {mark} |")
        if target is not None and ratio > target:
            missed.append(label)
    raw = statistics.median(per_call(lambda g: g.random32(2 * 10**6), ours, 5) for _ in range(rounds))
    print(f"\nthe library's raw stream: {raw / 2e6:.2f} ns per 32-bit word; random(10**6) needs 2 * 10**6 words, "
          f"{raw / 1e3:.0f} us")
    print("\nall targets met" if not missed else f"\ntargets missed: {', '.join(missed)}")


if __name__ == "__main__":
    main()
