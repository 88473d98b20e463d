x = 1
input "q? ", a[x]
print "never"
