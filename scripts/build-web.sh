#!/usr/bin/env bash
# Builds the playground page into build-web/site: the interpreter's sources compiled to WebAssembly by
# Emscripten (build-web/wasm, configured from CMakeLists.txt with CORVANE_WEB=ON, so the web build has the same
# source list as the native one) and the page bundled by esbuild from the packages that web/package-lock.json
# pins. Serve it with scripts/serve-web.sh, or host the folder's files on any static server that sends the
# headers docs/web.md names.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh # the toolchain, and the page's npm packages
OUT=build-web
# Debian's Emscripten runs its JavaScript tools with the acorn parser of Debian's node modules; a Node.js
# installed from elsewhere does not look there by itself. Its libraries come prebuilt with the package (a
# cache it never writes to), so the build writes nothing outside build-web/.
export NODE_PATH=/usr/share/nodejs
export TMPDIR="$PWD/$OUT/tmp"
mkdir -p "$TMPDIR"
emcmake cmake -S . -B "$OUT/wasm" -G Ninja -DCORVANE_WEB=ON -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$OUT/wasm"
unset NODE_PATH
node web/build.mjs "$OUT/site"
cp "$OUT/wasm/corvane.js" "$OUT/wasm/corvane.wasm" "$OUT/site/"
echo "build-web.sh: the page is in $OUT/site; scripts/serve-web.sh serves it" >&2
