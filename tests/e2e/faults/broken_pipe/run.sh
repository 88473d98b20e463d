# The reader leaves after one line: the program ends by the broken pipe, quietly, long before the time limit,
# and the line it wrote to a file is there.
"$CORVANE" prog.bas 2>err.txt | head -1
echo "status ${PIPESTATUS[0]}"
cat err.txt kept.txt
