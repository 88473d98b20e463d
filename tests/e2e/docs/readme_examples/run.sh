# Runs every example of README.md and compares it with the output the document shows.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
exec python3 "$root/tests/docs_examples.py" "$CORVANE" "$root/README.md"
