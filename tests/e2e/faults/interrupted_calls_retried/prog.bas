' reads a line from one file, then writes many lines to standard output and to another file
open 1, "@DIR@/data.txt", "r"
input# 1, a$
print "read: "; a$
open 2, "@DIR@/copy.txt", "w"
for i = 1 to 20000
  print "line "; i
  print# 2, "line "; i
next
close 2
