' opens a FIFO for input that nobody writes to
open 1, "kept.txt", "w"
print# 1, "kept line"
open 2, "@FIFO@", "r"
print "never here"
