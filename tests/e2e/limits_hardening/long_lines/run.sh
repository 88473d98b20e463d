# Lines longer than a read: a line of 100,000 characters is read in pieces of 255 that count as lines, and
# a line whose listing is much longer than its source lists and reports whole.
python3 - <<'PY'
with open("long.bas", "w") as f:
    f.write(" " * 100000 + "\n")
    f.write("a = 1\n")
    f.write("x = " + "+".join(["a"] * 125) + "\n")
    f.write("print x\n")
    f.write("print " + "x" * 20 + " " * 2000 + "1 +\n")
PY
"$CORVANE" long.bas
echo "status $?"
"$CORVANE" -p long.bas | awk '{ print length($0) }'
