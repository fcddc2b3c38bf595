#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/CMakeLists.txt) with clang and runs each for a bounded time
# on a scratch copy of its seed corpus. Fails if any of them finds a crash, a sanitizer report, a
# timeout, a memory blow-up or a broken property; the input that did it is kept in the artifacts
# folder. Prints each fuzzer's executions per second and inputs run.
#
#   tests/fuzz/run.sh [SECONDS]      (60 by default; ZEVRA_FUZZ_BUILD sets the build folder,
#                                     ZEVRA_FUZZ_JOBS how many fuzzers run at once)
set -euo pipefail

seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${ZEVRA_FUZZ_BUILD:-$root/build/fuzz}
jobs=${ZEVRA_FUZZ_JOBS:-$(nproc)}
fuzzers=(get_string brand_string recorded_processor random)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${ZEVRA_FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$build"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts="$build/artifacts"
mkdir -p "$artifacts"

# The recorded-processor fuzzer starts from the real dumps as well as its own seeds.
max_len() {
    case $1 in
        recorded_processor) echo 16384 ;;
        *) echo 512 ;;
    esac
}

run_one() {
    local fuzzer=$1 corpus="$scratch/$1"
    mkdir -p "$corpus"
    cp "$here/corpus/$fuzzer"/* "$corpus/"
    if [ "$fuzzer" = recorded_processor ]; then
        cp "$root/tests/data/cpuid"/*.txt "$corpus/"
    fi
    "$build/zevra_fuzz_$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$(max_len "$fuzzer")" -print_final_stats=1 -artifact_prefix="$artifacts/$fuzzer-" \
        "$corpus" >"$scratch/$fuzzer.log" 2>&1
}

pids=()
status=0
for fuzzer in "${fuzzers[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do
        wait -n || true
    done
    run_one "$fuzzer" &
    pids+=("$!")
done
results=()
for i in "${!fuzzers[@]}"; do
    if wait "${pids[$i]}"; then results+=(passed); else results+=(FAILED); status=1; fi
done

printf '%-20s %-8s %12s %12s %10s\n' fuzzer result exec/s inputs corpus
for i in "${!fuzzers[@]}"; do
    fuzzer=${fuzzers[$i]} log="$scratch/${fuzzers[$i]}.log"
    stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
    printf '%-20s %-8s %12s %12s %10s\n' "$fuzzer" "${results[$i]}" "$(stat average_exec_per_sec)" \
        "$(stat number_of_executed_units)" "$(ls "$scratch/$fuzzer" | wc -l)"
    if [ "${results[$i]}" = FAILED ]; then
        echo "---- $fuzzer (artifacts in $artifacts) ----"
        tail -n 60 "$log"
    fi
done
exit $status
