# Ctrl-Z while the program waits for a key, in an interactive shell in tmux: the shell gets its terminal back
# in cooked mode with echo (stty -a shows "icanon" and "echo") and the cursor visible; "fg" brings the
# program back with its screen drawn again, the next key reaches it, and the terminal ends as it began.
socket="corvane-stop-$$"
. "$(dirname "${BASH_SOURCE[0]}")/../interactive_shell.sh"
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
