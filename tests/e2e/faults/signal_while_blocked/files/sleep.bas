' prints less than fills the output buffer, then waits: the wait sends it on first
open 1, "kept.txt", "w"
print# 1, "kept line"
for i = 1 to 100
  print "line "; i
next
a = sleep(5)
print "never here"
