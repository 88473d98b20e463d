' inkey( gives PC key codes: scan code * 256 + character code
k = inkey()
print "ready"
n = 0
repeat
  k = inkey()
  if k
    print k; " ";
    n = n + 1
  endif
until n == 11
print
