n = 0
again: repeat
n = n + 1
print n
goto again
