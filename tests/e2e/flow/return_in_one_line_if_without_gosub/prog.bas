' a return in a one-line if with no gosub open is reported as at the start of a line
print "a"
if 1 then return else print "b"
