' Alt with Enter, Backspace, Esc, Tab, a digit and equals reaches the program as one PC key each; a lone Esc
' stays Esc
k = inkey()
print "ready"
n = 0
while n < 8
  k = sleep(0)
  print k; " ";
  n = n + 1
wend
print
