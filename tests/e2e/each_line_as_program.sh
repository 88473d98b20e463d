# For cases whose prog.bas is a table of one-line programs: runs each program line (comment and empty lines
# left out) as a program of its own and prints what it reported and its exit status. A case's run.sh sources it.
while IFS= read -r line; do
    case "$line" in "'"* | "") continue ;; esac
    printf '%s\n' "$line" > one.bas
    "$CORVANE" one.bas 2>&1
    echo "status $?"
done < prog.bas
