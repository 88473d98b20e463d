' closes a FIFO whose reader never reads, with lines still to be sent
open 1, "kept.txt", "w"
print# 1, "kept line"
open 2, "@FIFO@", "w"
for i = 1 to 100
  print# 2, "line "; i
next
close 2
print "never here"
