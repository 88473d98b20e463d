print "some output"
x = 5
