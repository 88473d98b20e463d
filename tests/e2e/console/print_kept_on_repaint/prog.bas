' print and the console take turns, scrolling the screen many times over, with tabs, a backspace, UTF-8 and a
' printed line that wraps at the right edge; then the program waits for a key
cls
color 14, 1
i = 1
while i <= 40
  print "print "; i; chr$(9); "after a tab"
  vwrite "vwrite "; i; chr$(13)
  i = i + 1
wend
print "a printed line long enough to go past the right edge of the screen and on to the next row of it"
vwrite "after the wrap"
print "ab"; chr$(8); "X é ▒"
color 7, 0
k = sleep(0)
vwrite "key "; k; chr$(13)
