# Each line of prog.bas is a program of its own: its report and status, one after another.
source "$(dirname "${BASH_SOURCE[0]}")/../../each_line_as_program.sh"
