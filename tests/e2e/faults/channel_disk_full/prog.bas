' channel 2 is a device that takes nothing; channel 1 must still get its line
open 1, "kept.txt", "w"
print# 1, "kept line"
open 2, "/dev/full", "w"
print# 2, "lost"
print "before close"
close 2
print "never here"
