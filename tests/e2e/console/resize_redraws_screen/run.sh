# The terminal shrinks and grows while the program waits: after each size the whole screen is drawn again,
# as much of it as fits; once the old size is back it shows every row as drawn, colours and all, and nothing
# of what the terminal itself kept or lost on the way.
socket="corvane-redraw-$$"
. "$(dirname "${BASH_SOURCE[0]}")/../../faults/interactive_shell.sh"
"${tmux[@]}" set-option -t case window-size manual >/dev/null 2>&1
pane() { "${tmux[@]}" capture-pane -t case -p -e; }
resize() { "${tmux[@]}" resize-window -t case -x "$1" -y "$2"; sleep 0.3; }
wait_for 'shell>'
type_line "clear; \"$CORVANE\" prog.bas"
wait_for 'row 25'
sleep 0.2
pane > drawn.txt
resize 50 10
echo "at 50x10:"
screen | sed 's/ *$//'
echo "cursor $("${tmux[@]}" display-message -p -t case '#{cursor_x},#{cursor_y}')"
resize 100 30
echo "at 100x30, rows 24 to 30:"
screen | sed -n '24,30p' | sed 's/ *$//'
resize 80 25
pane > redrawn.txt
cmp -s drawn.txt redrawn.txt && echo "at 80x25 again: as drawn" || { echo "at 80x25 again: differs"; diff drawn.txt redrawn.txt; }
"${tmux[@]}" send-keys -t case x
wait_for "key 11640"
wait_for_prompt
