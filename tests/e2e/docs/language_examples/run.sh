# Runs every example of docs/language.md and compares it with the output the document shows.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
exec python3 "$root/tests/docs_examples.py" "$CORVANE" "$root/docs/language.md"
