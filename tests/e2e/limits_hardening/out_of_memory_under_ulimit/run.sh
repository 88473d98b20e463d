# Under a memory limit, filling arrays ends with the "Out of memory" report and status 255, and a "dim"
# that replaces an array frees the old one first. Which assignment meets the limit depends on the build,
# so only the report's first words are compared. (The sanitizer build cannot start under such a limit;
# its test run leaves this case out.)
(ulimit -v 150000; "$CORVANE" prog.bas 2>err.txt; echo "status $?")
head -1 err.txt | sed 's/ in line [0-9]*: $//'
