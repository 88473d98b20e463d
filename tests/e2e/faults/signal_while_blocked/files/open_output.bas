' opens a FIFO for output that nobody reads from
open 1, "kept.txt", "w"
print# 1, "kept line"
open 2, "@FIFO@", "w"
print "never here"
