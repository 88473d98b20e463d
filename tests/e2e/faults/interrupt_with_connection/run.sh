# SIGINT during a run with a connection open: the stack's message, the connection reset, status 130.
set -m
"$CORVANE" prog.bas &
program=$!
for i in $(seq 100); do [ -e ready ] && break; sleep 0.1; done
kill -INT $program
wait $program
echo "status $?"
