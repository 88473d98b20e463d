# SIGWINCH while a console program waits, shrinking and growing the window many times: no crash, the key
# still comes through, what the program draws afterwards lands where it belongs and the terminal ends as it
# began.
socket="corvane-resize-$$"
. "$(dirname "${BASH_SOURCE[0]}")/../interactive_shell.sh"
"${tmux[@]}" set-option -t case window-size manual >/dev/null 2>&1
wait_for 'shell>'
"${tmux[@]}" send-keys -t case C-l
type_line 'stty -g > before.txt'
type_line "clear; \"$CORVANE\" prog.bas"
wait_for 'waiting'
for size in 60x20 100x30 40x10 120x40 80x25; do
    "${tmux[@]}" resize-window -t case -x "${size%x*}" -y "${size#*x}"
    sleep 0.1
done
"${tmux[@]}" send-keys -t case x
wait_for 'printed'
wait_for_prompt # the program has ended
type_line 'echo status $?; stty -g > after.txt'
wait_for 'status'
screen | sed 's/ *$//' | awk 'NF { last = NR } { row[NR] = $0 } END { for (i = 1; i <= last; i++) print row[i] }'
cmp -s before.txt after.txt && echo "modes as before" || echo "modes changed: $(cat before.txt) -> $(cat after.txt)"
