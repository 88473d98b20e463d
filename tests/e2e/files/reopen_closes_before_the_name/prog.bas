' Reopening closes the channel before the new name is evaluated: the name sees channel 1 closed already.
open 1, "a.txt", "r"
print eof(1)
open 1, "n" + str$(eof(1)) + ".txt", "w"
print# 1, "written"
close 1
