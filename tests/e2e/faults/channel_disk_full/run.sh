# A full disk is found when the buffer goes out: at "close", at the end of the run, or by a long "print#".
"$CORVANE" prog.bas
echo "status $?"
cat kept.txt
sed -i 's/^close 2$/end/' prog.bas
"$CORVANE" prog.bas
echo "status $?"
cat kept.txt
printf 'open 1, "kept.txt", "w"\nprint# 1, "kept"\nopen 2, "/dev/full", "w"\ns$ = "x"\nfor i = 1 to 11\ns$ = s$ + s$\nnext\nfor i = 1 to 100\nprint# 2, s$\nnext\nprint "never here"\n' > long.bas
"$CORVANE" long.bas
echo "status $?"
cat kept.txt
