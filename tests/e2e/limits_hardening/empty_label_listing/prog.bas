' a label may be empty: its length byte is 0, and the statements after it still run and list
: print "after an empty label"
  : x = 2
print x
