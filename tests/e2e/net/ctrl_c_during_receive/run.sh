# Ctrl-C while a receive waits: the stack's message, every connection aborted, status 130.
set -m
"$CORVANE" prog.bas > out.txt &
program=$!
for i in $(seq 50); do grep -q waiting out.txt 2>/dev/null && break; sleep 0.1; done
kill -INT $program
wait $program
echo "status $?"
cat out.txt
