x = 0
if x then
print "runs although x is 0"
if x then print "a" else
print "runs too"
x = 1
if x then print "then part" else
print "skipped, up to the endif"
if 1
  print "nested skipped too"
endif
endif
print "after the endif"
