' writes without end to a FIFO whose reader never reads, after a line went to a file that must still be written
open 1, "kept.txt", "w"
print# 1, "kept line"
open 2, "@FIFO@", "w"
i = 0
repeat
  i = i + 1
  print# 2, "line "; i
until 0
