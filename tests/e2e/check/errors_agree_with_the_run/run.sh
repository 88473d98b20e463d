# Runs programs that fail for certain through --check and through both engines, and compares the reports.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)"
exec python3 "$root/tests/check_agrees_with_run.py" "$CORVANE"
