print "before"
while 0
print "never"
