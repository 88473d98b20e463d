TIMEFORMAT='%3U %3S'
{ time (sleep 3 | "$CORVANE" prog.bas) ; } 2> times.txt
read user system < times.txt
awk -v u="$user" -v s="$system" 'BEGIN { if (u + s < 0.2) print "idle"; else print "busy: " u " user, " s " system" }'
