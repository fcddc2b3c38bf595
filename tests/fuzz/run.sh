#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs one fuzz target (tests/fuzz/CMakeLists.txt) for a bounded time on a scratch copy of its
# seed corpus. Fails if it finds a crash, a sanitizer report, a timeout, a memory blow-up or a
# broken property; the input that did it is kept in the artifacts folder, and
# `<fuzzer> <input>` runs it again. Prints the fuzzer's executions per second and inputs run.
#
#   tests/fuzz/run.sh <fuzzer program> <name> <seconds> <artifacts folder>
set -euo pipefail

program=$1 fuzzer=$2 seconds=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"
corpus="$scratch/corpus"
mkdir -p "$corpus"
cp "$here/corpus/$fuzzer"/* "$corpus/"
# The recorded-processor fuzzer starts from the real dumps as well as its own seeds.
max_len=512
if [ "$fuzzer" = recorded_processor ]; then
    cp "$root/tests/data/cpuid"/*.txt "$corpus/"
    max_len=16384
fi

log="$scratch/$fuzzer.log"
status=0
"$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$fuzzer-" "$corpus" >"$log" 2>&1 || status=$?

stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
printf '%-20s %-8s %12s %12s %10s\n' fuzzer result exec/s inputs corpus
printf '%-20s %-8s %12s %12s %10s\n' "$fuzzer" "$( ((status == 0)) && echo passed || echo FAILED)" \
    "$(stat average_exec_per_sec)" "$(stat number_of_executed_units)" "$(ls "$corpus" | wc -l)"
if ((status != 0)); then
    echo "---- $fuzzer (artifacts in $artifacts) ----"
    tail -n 60 "$log"
fi
exit $status
