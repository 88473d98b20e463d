' prints without end: a reader that stops after one line must end it at once, with the file still written
open 1, "kept.txt", "w"
print# 1, "kept line"
repeat
  print "line"
until 0
