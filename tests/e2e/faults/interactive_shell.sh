# Shared by the cases that need job control: an interactive bash in a detached tmux of 80 by 25, started in
# the case's scratch folder, with helpers to read the screen, wait for text and type lines. Source it from a
# case's run.sh after setting `socket` to a name of the case's own. The shell starts from an empty environment.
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
