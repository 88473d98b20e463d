#!/usr/bin/env bash
# Builds Corvane and runs the whole test suite: unit tests and end-to-end cases; then builds it again with the
# address and undefined-behaviour sanitizers (build-sanitize, or $CORVANE_SANITIZE_DIR) and runs the whole
# suite once more there. CORVANE_SKIP_SANITIZE=1 leaves the second part out. The first part also builds the
# playground page (scripts/build-web.sh) and runs it in a browser; CORVANE_SKIP_WEB=1 leaves that out (the
# browser test then counts as skipped).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/build.sh "$@"
[ "${CORVANE_SKIP_WEB:-}" = 1 ] || scripts/build-web.sh
ctest --test-dir "${CORVANE_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"

[ "${CORVANE_SKIP_SANITIZE:-}" = 1 ] && exit 0
SANITIZE_DIR=${CORVANE_SANITIZE_DIR:-build-sanitize}
cmake -S . -B "$SANITIZE_DIR" -G Ninja -DCORVANE_SANITIZE=ON "$@" >/dev/null
cmake --build "$SANITIZE_DIR"
# Any sanitizer report ends the process with a failure; leaks count too. The cases that run under a memory
# limit (ulimit -v) are left out: the address sanitizer reserves more address space than such a limit allows.
# So is the sweep that fails allocations through a preload library: the sanitizer's allocator must come first.
# The browser test is left out too: it ran above, on the same page.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$SANITIZE_DIR" --output-on-failure -j "$(nproc)" -E 'under_ulimit|out_of_memory_sweep|^web/'
