# An absolute path starts with "/", like an option; it must still name the program.
"$CORVANE" "$PWD/prog.bas"
"$CORVANE" /P "$PWD/prog.bas"
