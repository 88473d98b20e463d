# SIGWINCH while a console program waits, shrinking and growing the window many times: no crash, the key
# still comes through, what the program draws afterwards lands where it belongs and the terminal ends as it
# began.
socket="corvane-resize-$$"
tmux=(tmux -L "$socket" -f /dev/null)
trap '"${tmux[@]}" kill-server 2>/dev/null' EXIT
screen() { "${tmux[@]}" capture-pane -t case -p; }
wait_for() { # TEXT: waits up to 10 s for TEXT on the screen
    for i in $(seq 200); do screen | grep -q -F -- "$1" && return 0; sleep 0.05; done
    echo "the screen never showed: $1"; screen; return 1
}
wait_for_prompt() { # waits up to 10 s until the shell's prompt is the last line on the screen
    for i in $(seq 200); do
        [ "$(screen | sed 's/ *$//' | awk 'NF { last = $0 } END { print last }')" = 'shell>' ] && return 0
        sleep 0.05
    done
    echo "the shell never came back"; screen; return 1
}
type_line() { "${tmux[@]}" send-keys -t case -l "$1"; "${tmux[@]}" send-keys -t case Enter; }
"${tmux[@]}" new-session -d -x 80 -y 25 -s case -c "$PWD" \
    env -i PATH="$PATH" TERM=xterm-256color PS1='shell> ' HOME="$PWD" HISTFILE=/dev/null bash --norc --noprofile -i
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
