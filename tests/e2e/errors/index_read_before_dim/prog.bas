dim b[3]
print b[3]
print a[1] + b[2]
