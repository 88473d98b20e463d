start=$(date +%s%N)
"$CORVANE" prog.bas < /dev/null
status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
if [ "$elapsed" -ge 900 ] && [ "$elapsed" -lt 2500 ]; then echo "about one second"; else echo "took $elapsed ms"; fi
exit $status
