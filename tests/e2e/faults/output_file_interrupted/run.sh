# An end signal while "-p" or "-t" writes its file ends the process by that signal and leaves no temporary
# file; the file of that name stays as it was. strace sends the signal when the file is forced to disk, the
# last step before it is renamed into place. A file past the size limit (ulimit -f, in KB) is a failed write
# like a full disk, in "-p", "-t" and a file channel, not a signal that ends the process.
leftovers() { ls -A | grep -v -x -e prog.bas -e out.file | tr '\n' ' '; }
for option in -p -t; do
    for signal in TERM INT HUP; do
        echo old > out.file
        { strace -qq -o /dev/null -e trace=fsync -e inject=fsync:signal=SIG$signal "$CORVANE" $option prog.bas out.file; } 2>/dev/null # not the shell's report of the signal
        echo "$option $signal: status $?, out.file: $(cat out.file), left: [$(leftovers)]"
    done
    echo old > out.file
    bash -c 'ulimit -f 1; exec "$0" "$1" prog.bas out.file' "$CORVANE" $option
    echo "$option ulimit: status $?, out.file: $(cat out.file), left: [$(leftovers)]"
done
bash -c 'ulimit -f 1; exec "$0" prog.bas' "$CORVANE"
echo "run ulimit: status $?"
