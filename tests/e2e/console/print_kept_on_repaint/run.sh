# What print wrote stays on the screen when the screen is drawn again, after a stop and "fg" (the shell
# cleared the terminal meanwhile) and after a resize that lost rows; and the program never asks the terminal
# where its cursor is but once, when its first console statement places the screen.
socket="corvane-printkept-$$"
. "$(dirname "${BASH_SOURCE[0]}")/../../faults/interactive_shell.sh"
"${tmux[@]}" set-option -t case window-size manual >/dev/null 2>&1
pane() { "${tmux[@]}" capture-pane -t case -p -e; }
# Compares two captures cell by cell, character and colours; where the capture places a colour change among
# the trailing blanks it leaves out does not matter.
same() {
    python3 - drawn.txt "$1" "$2" <<'COMPARE'
import re, sys
def cells(path):
    fg = bg = "default"
    rows = []
    for line in open(path, encoding="utf-8").read().split("\n"):
        row = []
        for match in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
            if match.group(2) is not None:
                row.append((match.group(2), fg, bg))
                continue
            for code in (match.group(1) or "0").split(";"):
                n = int(code or 0)
                if n == 0: fg = bg = "default"
                elif 30 <= n <= 37 or 90 <= n <= 97: fg = n
                elif n == 39: fg = "default"
                elif 40 <= n <= 47: bg = n
                elif n == 49: bg = "default"
        rows.append(row)
    return rows
drawn, other = cells(sys.argv[1]), cells(sys.argv[2])
print(sys.argv[3] + ":", "as drawn" if drawn == other else "differs")
for number, (a, b) in enumerate(zip(drawn, other), 1):
    if a != b:
        print(number, "".join(c for c, _, _ in a), "|", "".join(c for c, _, _ in b))
COMPARE
}
wait_for 'shell>'
"${tmux[@]}" pipe-pane -t case -o "cat > '$PWD/output.log'"
type_line "clear; \"$CORVANE\" prog.bas"
wait_for 'aX é ▒'
sleep 0.2
pane > drawn.txt
screen | sed 's/ *$//'
"${tmux[@]}" send-keys -t case C-z
wait_for 'Stopped'
"${tmux[@]}" send-keys -t case C-l
type_line 'fg'
sleep 0.5
pane > continued.txt
same continued.txt "after fg"
"${tmux[@]}" resize-window -t case -x 80 -y 8
sleep 0.3
"${tmux[@]}" resize-window -t case -x 80 -y 25
sleep 0.3
pane > resized.txt
same resized.txt "after a resize"
"${tmux[@]}" send-keys -t case x
wait_for 'key 11640'
wait_for_prompt
"${tmux[@]}" pipe-pane -t case
echo "cursor questions: $(grep -a -o $'\e\\[6n' output.log | wc -l)"
