#!/usr/bin/env bash
# Installs the Debian packages Corvane needs to build and test, and the playground page's npm packages as
# web/package-lock.json pins them; does nothing when all are there.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config     # the build
    libc-ares-dev                        # name resolution
    googletest libgtest-dev python3      # the tests
    tmux                                 # terminal tests
    strace                               # signals sent at a chosen system call in the fault tests
    iproute2 util-linux                  # network namespaces for the network tests
    clang libclang-rt-14-dev             # libFuzzer and the sanitizer runtimes for the fuzz targets
    groff-base man-db                    # the manual page check
    dpkg-dev lintian                     # the Debian package: its dependencies, and its check
    libbenchmark-dev                     # the micro-benchmarks (cmake -DCORVANE_BENCHMARKS=ON)
    vim                                  # the Vim files' test (vim-tiny has no syntax highlighting)
    emscripten                           # the playground page: the interpreter compiled to WebAssembly
    chromium                             # the playground's browser test
)
# The VS Code grammar's test runs on Node.js; machines that come with node and npm keep their own.
command -v node >/dev/null && command -v npm >/dev/null || PACKAGES+=(nodejs npm)
[ "${CORVANE_SETUP_EXTRA:-}" ] && read -r -a EXTRA <<<"$CORVANE_SETUP_EXTRA" && PACKAGES+=("${EXTRA[@]}")

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    SUDO=()
    [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The page's bundler, editor, terminal and browser driver, from the npm registry as the lock file pins them.
web="$(dirname "${BASH_SOURCE[0]}")/../web"
if [ ! -f "$web/node_modules/.package-lock.json" ] || [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    echo "setup: installing the playground's npm packages (npm ci in web/)" >&2
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
fi
