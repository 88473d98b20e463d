# WATTCP_CFG, which a shell can export, names the configuration directory when WATTCP.CFG is not set, in
# both places of the search; WATTCP.CFG wins when both are set, even when it names a folder with no file.
export WATTCP_CFG=aliasdir
"$CORVANE" prog.bas 2>&1
env "WATTCP.CFG=envdir" "$CORVANE" prog.bas 2>&1
env "WATTCP.CFG=nowhere" "$CORVANE" prog.bas 2>&1
rm aliasdir/WATTCP.CFG WATTCP.CFG
"$CORVANE" prog.bas 2>&1
