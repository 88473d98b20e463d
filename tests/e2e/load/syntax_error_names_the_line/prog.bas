x = 1
y = 2

' c

rem
print 1.5
print 2
