#!/usr/bin/env bash
# Builds the fuzz targets and runs each of them for a given time, two at a time.
#   tests/fuzz/run_all.sh [SECONDS_PER_TARGET] [TARGET...]
# Environment: CORVANE_FUZZ_DIR (build folder, default build-fuzz), CORVANE_FUZZ_JOBS (targets at once, 2).
# New inputs go to <build>/fuzz-work/<target>/corpus; inputs that crash go to <build>/fuzz-work/<target>/,
# named crash-* (or timeout-*, oom-*). The status is 1 when any target found something.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
SECONDS_PER_TARGET=${1:-600}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(tokenizer lister expression program config receive)
BUILD_DIR=${CORVANE_FUZZ_DIR:-build-fuzz}
JOBS=${CORVANE_FUZZ_JOBS:-2}
SOURCE_DIR=$PWD

CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF >/dev/null || exit 2
cmake --build "$BUILD_DIR" >/dev/null || exit 2

# The targets that read whole programs also start from the example programs and the programs of the
# end-to-end cases, gathered here rather than kept as copies in the corpus folders.
program_seeds() {
    local seeds=$1
    mkdir -p "$seeds"
    cp "$SOURCE_DIR"/examples/*.bas "$seeds/"
    for program in "$SOURCE_DIR"/tests/e2e/*/*/prog.bas; do
        local case_dir=${program%/prog.bas}
        cp "$program" "$seeds/$(basename "$(dirname "$case_dir")")_$(basename "$case_dir").bas"
    done
}

run_target() {
    local target=$1
    local work="$SOURCE_DIR/$BUILD_DIR/fuzz-work/$target"
    mkdir -p "$work/corpus" "$work/scratch"
    local seeds=()
    [ -d "$SOURCE_DIR/tests/fuzz/corpus/$target" ] && seeds+=("$SOURCE_DIR/tests/fuzz/corpus/$target")
    case $target in
    tokenizer | lister | program)
        program_seeds "$work/seeds"
        seeds+=("$work/seeds")
        ;;
    esac
    # Leaks are not looked for: a run-time error leaves the target by a jump past the evaluator's frames.
    (cd "$work/scratch" && export ASAN_OPTIONS=detect_leaks=0 &&
        "$SOURCE_DIR/$BUILD_DIR/tests/fuzz/fuzz_$target" "$work/corpus" "${seeds[@]}" \
            -dict="$SOURCE_DIR/tests/fuzz/corvane.dict" -max_total_time="$SECONDS_PER_TARGET" \
            -artifact_prefix="$work/" -close_fd_mask=3 -detect_leaks=0 -rss_limit_mb=4096 -timeout=20 \
            -max_len=8192 </dev/null >"$work/log" 2>&1)
    local status=$?
    echo "$target: status $status, $(grep -c . "$work/log") log lines, $(ls "$work/corpus" | wc -l) inputs," \
        "found: $(ls "$work" | grep -E '^(crash|timeout|oom|leak)-' | tr '\n' ' ')"
    return $status
}

failed=0
running=0
for target in "${TARGETS[@]}"; do
    run_target "$target" &
    running=$((running + 1))
    if [ $running -ge "$JOBS" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ $running -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit $failed
