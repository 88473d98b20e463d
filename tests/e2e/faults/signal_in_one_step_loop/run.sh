# A loop whose body is one element store takes an ending signal before its next pass, as every line does: the
# run ends at once with status 143, long before the loop would (SIGTERM, as a background job ignores SIGINT).
rm -f ready
"$CORVANE" prog.bas &
program=$!
for i in $(seq 100); do [ -e ready ] && break; sleep 0.1; done
sleep 0.2
start=$(date +%s%N)
kill -TERM $program
wait $program
status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
echo "status $status"
[ $elapsed -lt 2000 ] && echo "ended at once" || echo "took $elapsed ms"
