print "looking up"
connect 1, 80, "slow.", "rt"
print "status "; status(1)
