x = 1
print "a long line to make the listing longer than one block of the file size limit", x
