# A program of 10,000 lines: every line is stored and run, a label at the far end is found, and an error in
# the last line names its number.
python3 - <<'PY'
with open("big.bas", "w") as f:
    f.write("n = 0\ngoto far\n")
    for i in range(9993):
        f.write("n = n + 1\n")
    f.write("far: n = n + 1000\nprint n\ngosub back\nprint 1 +\n")
    f.write("back: return\n")
PY
wc -l < big.bas
"$CORVANE" big.bas
echo "status $?"
"$CORVANE" -p big.bas | tail -2
