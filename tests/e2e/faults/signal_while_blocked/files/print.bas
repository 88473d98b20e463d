' prints without end to a pipe whose reader never reads
open 1, "kept.txt", "w"
print# 1, "kept line"
i = 0
repeat
  i = i + 1
  print "line "; i
until 0
