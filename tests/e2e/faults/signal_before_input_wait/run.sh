# An ending signal (SIGTERM, SIGHUP, SIGINT) that arrives after the last look at the break flag but before
# "input" starts to wait (here: while the prompt is written, made by strace) still ends the run at once,
# status 128 + the signal; it is not left pending until a line comes. Standard input is a FIFO held open by
# the test that never sends. A signal that ends nothing (SIGWINCH) leaves the wait to read its line.
# The leak checker of the sanitizer build cannot run under strace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
mkfifo lines
exec 3<>lines # the writer that never writes
for signal in TERM HUP INT; do
    timeout 5 strace -qq -o /dev/null -e trace=write -e inject=write:signal=SIG$signal:when=1 \
        "$CORVANE" prog.bas < lines > out.txt 2> err.txt
    echo "$signal: status $?, stdout [$(cat out.txt)], stderr [$(cat err.txt)]"
done
{ sleep 0.3; echo "typed later" >&3; } &
timeout 5 strace -qq -o /dev/null -e trace=write -e inject=write:signal=SIGWINCH:when=1 \
    "$CORVANE" prog.bas < lines > out.txt 2> err.txt
echo "WINCH: status $?, stdout [$(cat out.txt)], stderr [$(cat err.txt)]"
wait
