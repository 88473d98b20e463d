print "a clean file"
