#!/usr/bin/env bash
# Installs the build with `cmake --install --strip` and makes the Debian package with CPack, both into a
# scratch folder, and checks what they hold: a stripped binary, the whole of docs/ (the manual page
# compressed), the copyright file and the changelog; then the package must pass lintian without an error.
#
#     deb_test.sh SOURCE_DIR BUILD_DIR
#
# Without dpkg-shlibdeps (which CPack needs for the dependencies) the package is not made; without lintian
# it is not linted. Either is said, and the test passes on what it could check.
set -uo pipefail
source_dir=$1
build_dir=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-packaging-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A binary is stripped when it has neither a symbol table nor debug sections.
check_stripped() {
    local sections
    sections=$(readelf -S -W "$1" | grep -oE '\.(symtab|debug_[a-z_]+)' | sort -u | tr '\n' ' ')
    [ -z "$sections" ] || fail "$2: the binary is not stripped (has $sections)"
}

# The documentation under the prefix $1: docs/ and the examples as they are, the manual page compressed the
# reproducible way, the copyright file and a changelog whose newest entry is version $2.
check_documentation() {
    local prefix=$1 version=$2 what=$3 doc=$1/share/doc/corvane name
    for file in "$source_dir"/docs/* "$source_dir"/examples/* "$source_dir"/README.md; do
        name=${file#"$source_dir"/}
        case "$name" in
        docs/corvane.1) continue ;;
        docs/*) name=${name#docs/} ;;
        esac
        cmp -s "$file" "$doc/$name" || fail "$what: share/doc/corvane/$name is missing or differs from the source"
    done
    [ ! -e "$doc/corvane.1" ] || fail "$what: the manual page is installed among the documents"
    gzip -9n -c "$source_dir/docs/corvane.1" | cmp -s - "$prefix/share/man/man1/corvane.1.gz" ||
        fail "$what: share/man/man1/corvane.1.gz is not docs/corvane.1 compressed with gzip -9n"
    grep -qs '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
        fail "$what: no machine-readable copyright file"
    local newest
    newest=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n 1)
    [ "$newest" = "corvane ($version) unstable; urgency=medium" ] ||
        fail "$what: the changelog's newest entry is '$newest', not one for version $version"
}

version=$("$build_dir/corvane" --version | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n 1)

# The install, as the README gives it.
cmake --install "$build_dir" --prefix "$scratch/prefix" --strip >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"
check_stripped "$scratch/prefix/bin/corvane" "cmake --install --strip"
check_documentation "$scratch/prefix" "$version" "cmake --install"

if ! command -v dpkg-shlibdeps >/dev/null; then
    echo "skipped: dpkg-shlibdeps is not installed (package dpkg-dev), so no Debian package is made"
    exit $((failures > 0))
fi
(cd "$scratch" && cpack -G DEB -B "$scratch/package" --config "$build_dir/CPackConfig.cmake") \
    >"$scratch/cpack.log" 2>&1 || fail "cpack -G DEB failed: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/package/corvane_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    fail "cpack made no .deb"
    exit 1
fi
dpkg-deb -x "$deb" "$scratch/root"
check_stripped "$scratch/root/usr/bin/corvane" "the package"
check_documentation "$scratch/root/usr" "$version" "the package"

if ! command -v lintian >/dev/null; then
    echo "skipped: lintian is not installed, the package was not linted"
    exit $((failures > 0))
fi
report=$(lintian --fail-on error "$deb" 2>&1)
status=$?
if [ "$status" -ne 0 ] || printf '%s\n' "$report" | grep -q '^E:'; then
    fail "lintian (status $status) finds errors in the package:"$'\n'"$report"
fi
exit $((failures > 0))
