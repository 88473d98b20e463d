#!/usr/bin/env bash
# Builds Corvane and runs the whole test suite: unit tests and end-to-end cases.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/build.sh "$@"
ctest --test-dir "${CORVANE_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
