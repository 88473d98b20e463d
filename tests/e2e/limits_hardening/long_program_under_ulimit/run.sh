# A program of 100 000 lines like prog.bas runs under a 48 MB address-space limit: a stored line and what the
# engine keeps for it cost a small multiple of its token string, not hundreds of bytes. (The sanitizer build
# cannot start under such a limit; its test run leaves this case out.)
{ yes "$(cat prog.bas)" | head -n 100000; echo 'print x'; } > long.bas
(ulimit -v 48000; "$CORVANE" long.bas; echo "status $?")
