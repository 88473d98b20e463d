' fills the screen row by row in colours, each row but the last to its last column, then waits for a key while
' the terminal is resized
dots$ = "........................................"
dots$ = dots$ + dots$
cls
r = 1
while r <= 25
  color r mod 7 + 9, r mod 2
  locate 1, r
  line$ = left$("row " + str$(r) + " " + dots$, 79)
  if r < 25
    line$ = line$ + "|"
  endif
  vwrite line$;
  r = r + 1
wend
color 7, 0
locate 10, 12
k = sleep(0)
locate 10, 12
vwrite "key " + str$(k);
