# The first file that opens is read: $WATTCP.CFG/WATTCP.CFG, ./WATTCP.CFG, ./TCP.CFG, $WATTCP.CFG/TCP.CFG;
# without the variable, the directory of the interpreter's own executable takes its place.
cp "$CORVANE" bin/corvane
run() { env "WATTCP.CFG=envdir" "$CORVANE" prog.bas 2>&1; }
run
rm envdir/WATTCP.CFG
run
rm WATTCP.CFG
run
rm TCP.CFG
run
bin/corvane prog.bas 2>&1
rm bin/WATTCP.CFG
bin/corvane prog.bas 2>&1
