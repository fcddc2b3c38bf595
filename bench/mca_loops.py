#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-3-Clause
"""Predicted cycles per element of the element-wise rows' vector loops, for processors this
machine is not, by llvm-mca.

For each binary export it disassembles the AVX2 row's object and the generic row's object,
takes from each function its main vector loop (the first innermost loop of vector instructions), counts the bytes that one round stores to learn how many elements
it does, and asks llvm-mca for the block's reciprocal throughput on each processor. It prints
the generic row's predicted cycles per element over the AVX2 row's (above 1: the AVX2 row is
faster), which is what a benchmark on that processor measures with arrays in the level-1 cache.

    bench/mca_loops.py BUILD [name-filter] [--cpus znver1,znver2,...] [--mca llvm-mca-19]
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

CPUS = "znver1,znver2,znver3,znver4,haswell,skylake"
OUTPUT_BYTES = {"8u": 1, "8s": 1, "16u": 2, "16s": 2, "32u": 4, "32s": 4, "32f": 4, "64u": 8, "64s": 8, "64f": 8}
STORE_BYTES = {"ymmword": 32, "xmmword": 16, "qword": 8, "dword": 4, "word": 2, "byte": 1}


def functions(objdump, obj):
    """{unqualified name: [(address, instruction text)]} for the zevCore_ functions of obj."""
    text = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-M", "intel", "-C", str(obj)],
                          check=True, capture_output=True, text=True).stdout
    result, current = {}, None
    for line in text.splitlines():
        header = re.match(r"^[0-9a-f]+ <(?:[\w:]+::)?(zevCore_\w+)\(.*>:$", line)
        if header:
            current = result.setdefault(header.group(1), [])
            continue
        instruction = re.match(r"^\s+([0-9a-f]+):\s+(.*)$", line)
        if instruction and current is not None:
            current.append((int(instruction.group(1), 16), instruction.group(2).split("#")[0].strip()))
        elif not line.strip():
            current = None
    return result


def main_loop(instructions):
    """The first innermost loop of vector instructions: the vector phase, or the compiler's main
    vector loop, both laid out before the loops that finish the remaining elements."""
    address_index = {address: i for i, (address, _) in enumerate(instructions)}
    for i, (address, text) in enumerate(instructions):
        jump = re.match(r"^j\w+\s+([0-9a-f]+)\b", text)
        if not jump:
            continue
        target = int(jump.group(1), 16)
        if target >= address or target not in address_index:
            continue
        body = [t for _, t in instructions[address_index[target]:i + 1]]
        if any(re.match(r"^j\w+\s", t) for t in body[:-1]):
            continue  # not an innermost loop
        if sum(1 for t in body if re.search(r"[xy]mm", t)) >= 3:
            return body
    return None


def stored_bytes(body):
    total = 0
    for text in body:
        store = re.match(r"^\w+\s+(\w+) PTR \[[^\]]*\],", text)
        if store and not text.startswith(("cmp", "test")):
            total += STORE_BYTES[store.group(1).lower()]
    return total


def clean(body):
    # llvm-mca parses Intel syntax without objdump's symbol annotations.
    # The closing branch goes back to a label at the top.
    lines = [re.sub(r"\s+<[^>]*>", "", t) for t in body if "nop" not in t.split()[0]]
    lines[-1] = re.sub(r"\s[0-9a-f]+$", " top", lines[-1])
    return "top:\n" + "\n".join(lines)


def throughput(mca, cpu, body):
    run = subprocess.run([mca, f"-mcpu={cpu}", "-x86-asm-syntax=intel", "-iterations=200"],
                         input=".intel_syntax noprefix\n" + clean(body) + "\n", capture_output=True, text=True)
    found = re.search(r"Total Cycles:\s+(\d+)", run.stdout)
    if not found:
        sys.exit(f"llvm-mca failed for {cpu}: {run.stderr}")
    return int(found.group(1)) / 200


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("filter", nargs="?", default="")
    parser.add_argument("--cpus", default=CPUS)
    parser.add_argument("--mca", default="llvm-mca")
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--show", action="store_true", help="print each loop")
    args = parser.parse_args()
    objects = args.build / "CMakeFiles" / "zevra_objects.dir" / "core"
    avx2 = functions(args.objdump, objects / "avx2" / "elementwise.cpp.o")
    generic = functions(args.objdump, objects / "elementwise.cpp.o")
    cpus = args.cpus.split(",")
    print(f"{'export':44}" + "".join(f"{c:>9}" for c in cpus))
    for name in avx2:
        if args.filter not in name or "Negate" in name or "MultiplyAdd" in name:
            continue
        output = OUTPUT_BYTES[name.rsplit("_V", 1)[1]]
        row = []
        loops = [main_loop(avx2[name]), main_loop(generic[name])]
        if any(loop is None for loop in loops):
            print(f"{name:44} (no vector loop)")
            continue
        if args.show:
            for loop in loops:
                print("\n".join(loop), "\n--")
        elements = [stored_bytes(loop) / output for loop in loops]
        for cpu in cpus:
            cycles = [throughput(args.mca, cpu, loop) / n for loop, n in zip(loops, elements)]
            row.append(cycles[1] / cycles[0])
        print(f"{name:44}" + "".join(f"{r:9.2f}" for r in row))


if __name__ == "__main__":
    main()
