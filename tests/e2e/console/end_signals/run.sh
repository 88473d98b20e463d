# Standard input is a FIFO held open by this script: no key ever comes, and no end either.
mkfifo keys.fifo
exec 3<>keys.fifo
for signal in TERM HUP; do
  "$CORVANE" prog.bas < keys.fifo > out.txt &
  pid=$!
  sleep 0.5
  kill -$signal $pid
  wait $pid
  echo "$signal: status $?, wrote $(cat out.txt)"
done
