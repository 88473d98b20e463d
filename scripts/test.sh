#!/usr/bin/env bash
# Builds Corvane and runs the whole test suite: unit tests and end-to-end cases; then builds it again with the
# address and undefined-behaviour sanitizers (build-sanitize, or $CORVANE_SANITIZE_DIR) and runs the whole
# suite once more there. CORVANE_SKIP_SANITIZE=1 leaves the second part out.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/build.sh "$@"
ctest --test-dir "${CORVANE_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"

[ "${CORVANE_SKIP_SANITIZE:-}" = 1 ] && exit 0
SANITIZE_DIR=${CORVANE_SANITIZE_DIR:-build-sanitize}
cmake -S . -B "$SANITIZE_DIR" -G Ninja -DCORVANE_SANITIZE=ON "$@" >/dev/null
cmake --build "$SANITIZE_DIR"
# Any sanitizer report ends the process with a failure; leaks count too. The cases that run under a memory
# limit (ulimit -v) are left out: the address sanitizer reserves more address space than such a limit allows.
# So is the sweep that fails allocations through a preload library: the sanitizer's allocator must come first.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$SANITIZE_DIR" --output-on-failure -j "$(nproc)" -E 'under_ulimit|out_of_memory_sweep'
