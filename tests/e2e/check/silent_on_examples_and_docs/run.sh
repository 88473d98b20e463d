# Runs corvane --check over examples/*.bas and every program of docs/*.md and README.md.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
exec python3 "$root/tests/check_examples.py" "$CORVANE" "$root"
