# Without MY_IP and without any configured interface but loopback, the stack cannot get an address:
# once with a file that names none, once with no file at all.
export -n WATTCP.CFG 2>/dev/null
run() { env "WATTCP.CFG=$1" unshare -rn bash -c 'ip link set lo up && exec "$CORVANE" prog.bas'; echo "status $?"; }
run cfg 2>&1
run empty 2>&1
