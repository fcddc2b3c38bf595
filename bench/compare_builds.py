#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""The speed of two builds of zevra on one machine: zevra-system-speed of each, run in turn.

    bench/compare_builds.py BASELINE OTHER [--rounds N] [--seconds S]

BASELINE and OTHER are commands that run zevra-system-speed, as one argument each, for example
the Linux build's `build/tools/zevra-system-speed` and the Windows build's
`wine build-windows/tools/zevra-system-speed.exe`. The two run in turn, N rounds (7 by default),
the first of each round changing from round to round; for every export and length the ratio is
the baseline's median time over the other's, so that 1 is the same speed and 0.95 is the other 5 %
slower. Prints the ratio of each, then per length the geometric mean, the lowest and how many are
below 0.95. Run it on quiet processors (taskset -c 12-14 on the machine the documents name).
"""
import argparse
import math
import os
import shlex
import statistics
import subprocess
import sys


def run(command, seconds):
    environment = dict(os.environ, WINEDEBUG="-all")
    output = subprocess.run(shlex.split(command) + ["--seconds", str(seconds)], check=True, env=environment,
                            stdout=subprocess.PIPE, text=True).stdout
    times = {}
    for line in output.splitlines():
        name, length, nanoseconds = line.split()
        times[(name, int(length))] = float(nanoseconds)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("baseline")
    parser.add_argument("other")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--seconds", type=float, default=0.1)
    arguments = parser.parse_args()

    samples = {"baseline": [], "other": []}
    for round_ in range(arguments.rounds):
        order = ["baseline", "other"] if round_ % 2 == 0 else ["other", "baseline"]
        for side in order:
            samples[side].append(run(getattr(arguments, side), arguments.seconds))
            print(f"round {round_ + 1}: {side} done", file=sys.stderr)

    keys = list(samples["baseline"][0])
    ratios = {}
    for key in keys:
        baseline = statistics.median(times[key] for times in samples["baseline"])
        other = statistics.median(times[key] for times in samples["other"])
        ratios[key] = baseline / other
        print(f"{key[0]:45s} {key[1]:8d} {baseline:12.1f} ns {other:12.1f} ns  {ratios[key]:.3f}")
    print()
    for length in sorted({key[1] for key in keys}):
        values = [ratio for key, ratio in ratios.items() if key[1] == length]
        mean = math.exp(sum(math.log(value) for value in values) / len(values))
        below = sum(value < 0.95 for value in values)
        lowest = min(values)
        print(f"length {length:8d}: {len(values)} exports, geometric mean {mean:.3f}, lowest {lowest:.3f}, "
              f"{below} below 0.95")


if __name__ == "__main__":
    main()
