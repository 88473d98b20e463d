# Standard output that takes nothing: never a silent success, for a run and for a listing. An image goes to
# its file, not to standard output, so it still succeeds; an image file on the full device fails with 5.
for args in "prog.bas" "-p prog.bas" "-t prog.bas" "-t prog.bas /dev/full"; do
    $CORVANE $args > /dev/full 2>err.txt
    echo "$args: status $?"
    cat err.txt
done
# A program that prints without end stops at the first output that fails.
printf 'repeat\nprint "x"\nuntil 0\n' > forever.bas
"$CORVANE" forever.bas > /dev/full 2>err.txt
echo "forever.bas: status $?"
cat err.txt
cmp -s file.out <("$CORVANE" -t prog.bas /dev/stdout) && echo "image written whole"
