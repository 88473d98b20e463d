# Ctrl-C during a name lookup gives up only that lookup: the connect ends with status 0, the program goes on.
dns="$(dirname "$0")/../dns_server.py"
exec unshare -rn bash -c '
ip link set lo up
python3 "$1" queries.txt silent=slow > dns.out &
for i in $(seq 50); do grep -q ready dns.out 2>/dev/null && break; sleep 0.1; done
# A background job of a script ignores SIGINT; the program gets it back as a terminal would give it.
python3 -c "import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])" "$CORVANE" prog.bas > out.txt &
program=$!
for i in $(seq 50); do grep -q slow queries.txt 2>/dev/null && break; sleep 0.1; done
kill -INT $program
wait $program
echo "status $?"
kill %1
cat out.txt' bash "$dns"
