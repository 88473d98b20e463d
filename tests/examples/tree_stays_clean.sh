#!/usr/bin/env bash
# Runs every example as the README tells a user to, from the root of a copy of the source tree's examples:
# `build/corvane examples/NAME.bas`, and directly as `examples/NAME.bas` with the build folder first on PATH.
# Every example must start with "#!/usr/bin/env corvane" and be committed executable, every run must end with
# status 0, and afterwards the copy must hold exactly what it held before: no example writes into the tree.
#
#     tree_stays_clean.sh SOURCE_DIR CORVANE_BINARY
set -uo pipefail
source_dir=$1
corvane=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-examples-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A fresh clone takes the modes git has, so they are checked there when the source is a git work tree.
in_git=0
git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=1
for example in "$source_dir"/examples/*.bas; do
    name=examples/$(basename "$example")
    [ "$(head -n 1 "$example")" = "#!/usr/bin/env corvane" ] || fail "$name does not start with #!/usr/bin/env corvane"
    [ -x "$example" ] || fail "$name is not executable"
    if [ "$in_git" = 1 ]; then
        mode=$(git -C "$source_dir" ls-files -s -- "$name" | cut -d ' ' -f 1)
        [ -z "$mode" ] || [ "$mode" = 100755 ] || fail "$name is committed with mode $mode, not 100755"
    fi
done

# What each example is given: the arguments, and nothing on standard input (the games give up, the menu quits).
# The HTTP client asks a loopback port nobody serves; its configuration lies outside the tree.
arguments() {
    case "$1" in
    guess.bas) echo 42 ;;
    http_client.bas) echo 127.0.0.1 9 ;;
    esac
}
mkdir -p "$scratch/tree/examples" "$scratch/config"
cp -p "$source_dir"/examples/*.bas "$scratch/tree/examples/"
printf 'MY_IP=10.0.0.2\nSOCKDELAY=2\n' >"$scratch/config/WATTCP.CFG"
snapshot() { (cd "$scratch/tree" && find . -printf '%p %m %s\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(snapshot)

# report.bas writes /tmp/corvane-sales.txt when given no file name; a copy left by someone else is kept.
report_file=/tmp/corvane-sales.txt
[ -e "$report_file" ] && report_existed=1 || report_existed=0
if [ -e "$report_file" ] && [ ! -w "$report_file" ]; then
    echo "note: $report_file belongs to someone else, report.bas is not run"
    skip_report=1
else
    skip_report=0
fi

build_dir=$(dirname "$corvane")
for example in "$scratch"/tree/examples/*.bas; do
    name=$(basename "$example")
    [ "$name" = report.bas ] && [ "$skip_report" = 1 ] && continue
    read -r -a args <<<"$(arguments "$name")"
    for way in binary direct; do
        if [ "$way" = binary ]; then
            command=("$corvane" "examples/$name" "${args[@]}")
        else
            command=("examples/$name" "${args[@]}")
        fi
        output=$(cd "$scratch/tree" && env -u WATTCP_CFG "WATTCP.CFG=$scratch/config" PATH="$build_dir:$PATH" \
                 timeout 30 "${command[@]}" </dev/null 2>&1)
        status=$?
        [ "$status" -eq 0 ] || fail "${command[*]} ended with status $status:"$'\n'"$output"
    done
done
[ "$report_existed" = 0 ] && rm -f "$report_file"

after=$(snapshot)
if [ "$before" != "$after" ]; then
    fail "running the examples changed the tree:"$'\n'"$(diff <(echo "$before") <(echo "$after") | grep '^[<>]')"
fi
exit $((failures > 0))
