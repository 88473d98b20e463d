restore list
read a, b
print a; b
read c
list: data 1
data 2
print "a line without data ends the list"
data 3
