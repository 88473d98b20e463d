goto start
sub: print "sub"
return
start: print "start"
gosub sub
