d = 0
deeper: d = d + 1
print d
gosub deeper
