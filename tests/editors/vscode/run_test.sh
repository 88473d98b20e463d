#!/bin/sh
# Runs grammar_test.js, first installing the grammar engine it loads (pinned by package-lock.json) with npm ci
# when node_modules is missing or older than the lock file.
# Usage: run_test.sh [SOURCE_ROOT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "FAIL: node and npm are needed (scripts/setup.sh installs them)"
    exit 1
fi
cd "$here"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
exec node grammar_test.js "${1:-$here/../../..}"
