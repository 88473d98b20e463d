' Chains where one operation per operator groups otherwise than left to right, and near misses.
a = 10
b = 2
c = 3
d = 1
print a - b * c - d
print (a - b * c) - d
print a - b * c + d
print a + b * c - d
print a * b + c * d - a
print 1 + 2 - 3 + 4
print 8 / 4 / 2
print a - b * c * d
if a - b * c - d > 0 then print "positive"
