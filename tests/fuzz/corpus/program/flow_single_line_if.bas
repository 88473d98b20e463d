for x = 0 to 1
  if x then print "then "; x else print "else "; x
  if x then print "no else "; x
  if x then y = 10 else y = 20
  print "y "; y
  if x then print "a"; else print "b";
  print "|"
next
if 0 then goto nowhere else print "else of a jump"
if "" == "" then print "string comparison"
if 2 > 1 then print 1 rem comment
if 0 then print 1 rem else print 2
print "done"
