' a run-time error ends the run: the report shows, the terminal gets its colours, cursor and modes back
cls
color 14, 1
locate 5, 3, 0
k = inkey()
vwrite "before the error"
color "red"
vwrite "never"
