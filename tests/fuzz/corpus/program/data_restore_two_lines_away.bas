restore far
far:
print "no data here"
data 1
