# Ctrl-Z while the program waits for a key, in an interactive shell in tmux: the shell gets its terminal back
# in cooked mode with echo (stty -a shows "icanon" and "echo") and the cursor visible; "fg" brings the
# program back with its screen drawn again, the next key reaches it, and the terminal ends as it began.
socket="corvane-stop-$$"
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
wait_for 'shell>'
type_line 'stty -g > before.txt'
type_line "\"$CORVANE\" prog.bas"
wait_for 'waiting for a key'
"${tmux[@]}" send-keys -t case C-z
wait_for 'Stopped'
type_line 'stty -a > stopped.txt; echo checked'
wait_for 'checked'
grep -q -w -- '-icanon' stopped.txt && echo "stopped: raw" || echo "stopped: icanon"
grep -q -E '(^|[ ;])echo( |$)' stopped.txt && echo "stopped: echo" || echo "stopped: no echo"
echo "stopped: cursor $("${tmux[@]}" display-message -p -t case '#{cursor_flag}')"
"${tmux[@]}" send-keys -t case C-l # the shell clears the screen: the program must draw its own again
type_line 'fg'
wait_for 'waiting for a key'
screen | grep -n -F 'waiting for a key' # where it came back: row 5, column 3
echo "continued: cursor $("${tmux[@]}" display-message -p -t case '#{cursor_flag}')"
"${tmux[@]}" send-keys -t case x
wait_for 'got key'
wait_for_prompt # the program has ended
type_line 'echo $? > status.txt; stty -g > after.txt; echo finished'
wait_for 'finished'
screen | grep -F 'got key'
echo "ended: cursor $("${tmux[@]}" display-message -p -t case '#{cursor_flag}')"
echo "status $(cat status.txt)"
cmp -s before.txt after.txt && echo "modes as before" || echo "modes changed: $(cat before.txt) -> $(cat after.txt)"
