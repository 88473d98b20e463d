# SIGTERM and SIGHUP end a run the way Ctrl-C does: the file channels are flushed, status 128 + signal.
for signal in TERM HUP; do
    rm -f ready out.txt
    "$CORVANE" prog.bas &
    program=$!
    for i in $(seq 100); do [ -e ready ] && break; sleep 0.1; done
    kill -$signal $program
    wait $program
    echo "$signal: status $?"
    cat out.txt
done
