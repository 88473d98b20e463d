' writes a line, tells the test it is ready, then runs until a signal ends it
open 1, "out.txt", "w"
print# 1, "written before the signal"
open 2, "ready", "w"
close 2
repeat
until 0
