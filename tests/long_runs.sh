#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The long runs: four workflows of CMakePresets.json, one after the other, each run whatever the
# others' outcome, and each timed; the run fails if any does.
#   long  the release build in build: the sweeps of every kernel that runs here and the
#         reproducible build (ctest label long), one at a time, each on all the processors;
#   asan  the whole project built under AddressSanitizer and UndefinedBehaviorSanitizer in
#         build-asan, and its whole quick suite;
#   tsan  the threaded tests, with the whole library they call, under ThreadSanitizer in
#         build-tsan;
#   fuzz  every fuzzer, built with clang and both sanitizers in build-fuzz, for ZEVRA_FUZZ_SECONDS
#         (a minute) each.
# Each build folder keeps its objects from one run to the next. The builds run as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL says, the suites as many tests at once as CTEST_PARALLEL_LEVEL says
# (else as many as there are processors this process may use).
#
#   tests/long_runs.sh [workflow...]     (all four by default, in this order)
set -uo pipefail
cd "$(dirname "$0")/.."

export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
workflows=("$@")
((${#workflows[@]})) || workflows=(long asan tsan fuzz)
failed=() start=$SECONDS
for workflow in "${workflows[@]}"; do
    began=$SECONDS outcome=passed
    cmake --workflow --preset "$workflow" || { outcome=failed; failed+=("$workflow"); }
    echo "== long runs, $workflow: $outcome, $((SECONDS - began)) s"
done
echo "== long runs: $((SECONDS - start)) s in all${failed[*]:+, failed: ${failed[*]}}"
((${#failed[@]} == 0))
