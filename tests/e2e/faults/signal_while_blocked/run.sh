# SIGTERM, SIGHUP or SIGINT while the program waits in "open" on a FIFO without its other end, or in a write
# to a pipe or FIFO whose reader never reads ("print", "print#", "close", the flush before "sleep("), ends the
# run as the signal ends it anywhere: status 128 + the signal, no report of a failed open or write, the file
# written before still whole. strace sends the signal as the call starts, so the call finds it waiting. A pipe
# filled up to its last page (61440 of its 65536 bytes) takes part of the write first. Output the full pipe
# cannot take is dropped, not waited for: afterwards the pipe holds its 65536 bytes and nothing more.
# The leak checker of the sanitizer build cannot run under strace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fifo=$PWD/fifo # strace matches the path as the program gives it
mkfifo "$fifo"
sed -i "s|@FIFO@|$fifo|" *.bas

report() { # what, signal, status, more
    echo "$1 $2: status $3, stderr [$(cat err.txt)], kept.txt [$(cat kept.txt)]$4"
}
# The signal strikes at the first call of `call` (on the FIFO if `path` is given).
run_traced() { # signal, call, path, program
    local paths=()
    [ -n "$3" ] && paths=(-P "$3")
    strace -qq -o /dev/null "${paths[@]}" -e trace=$2 -e inject=$2:signal=SIG$1:when=1 "$CORVANE" $4 2>err.txt
}
open_fifo() { # what, signal, program
    rm -f kept.txt
    run_traced $2 openat "$fifo" $3
    report "$1" $2 $?
}
through_full_pipe() { # what, fill, signal, program
    rm -f kept.txt finished
    mkfifo finished
    { head -c $2 /dev/zero; run_traced $3 write "" $4; echo $? > finished; } |
        { read -r status < finished; report "$1" $3 $status ", pipe holds $(wc -c) bytes"; }
}
into_full_fifo() { # what, fill, signal, program
    rm -f kept.txt
    exec 3<>"$fifo" # the reader that never reads
    head -c $2 /dev/zero >&3
    run_traced $3 write "$fifo" $4
    local status=$?
    exec 4<"$fifo" 3>&-
    report "$1" $3 $status ", FIFO holds $(wc -c <&4) bytes"
    exec 4<&-
}

for signal in TERM HUP INT; do
    open_fifo "open for input" $signal open_input.bas
    open_fifo "open for output" $signal open_output.bas
    through_full_pipe "print" 65536 $signal print.bas
    through_full_pipe "print, part written" 61440 $signal print.bas
    through_full_pipe "sleep" 65536 $signal sleep.bas
    into_full_fifo "print#" 65536 $signal prog.bas
    into_full_fifo "print#, part written" 61440 $signal prog.bas
    into_full_fifo "close" 65536 $signal close.bas
done
