# Names are asked of the NAMESERVER of the file: our own DNS server on 127.0.0.1 port 53, inside a network
# namespace of the test's own. The names resolve to addresses without a route, so a resolved name gives
# status -2 and an unresolved one 0, and nothing leaves the namespace.
dns="$(dirname "$0")/../dns_server.py"
exec unshare -rn bash -c '
ip link set lo up
python3 "$1" queries.txt www.example.test=10.0.0.7 plain=10.0.0.8 silent=slow.example.test silent=slow > dns.out &
for i in $(seq 50); do grep -q ready dns.out 2>/dev/null && break; sleep 0.1; done
"$CORVANE" prog.bas
kill %1
echo "queries:"
uniq queries.txt' bash "$dns"
