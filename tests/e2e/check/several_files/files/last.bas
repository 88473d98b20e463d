if x > 0 and x < 10 then print "last"
