dim a[10]
a[11] = 4
a[-5] = 3
print a[10]; a[0]; a[5]
dim b$[0]
b$[0] = "only"
b$[3] = "still only"
print b$[0]
dim c[70000]
c[5000] = 1
print c[4464]
x = 9
y$ = "text"
a[3] = 7
clear
print x; "["; y$; "]"; a[3]; a[10]; "["; b$[0]; "]"
a[10] = 2
print a[10]
dim a[2]
print a[2]
