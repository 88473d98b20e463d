# Runs each program line of prog.bas (comment lines left out) as a program of its own and prints what it
# reported and its exit status.
while IFS= read -r line; do
    case "$line" in "'"* | "") continue ;; esac
    printf '%s\n' "$line" > one.bas
    "$CORVANE" one.bas 2>&1
    echo "status $?"
done < prog.bas
