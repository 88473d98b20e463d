' a cleared window takes the current background; the rest of the screen keeps its text
cls
for r = 1 to 12
  vwrite "row "; r; " ........................................................................"
  vwrite chr$(13);
next
window 11, 3, 30, 6
color 15, 4
cls
vwrite "in the window"
window 11, 8, 60, 8
color 14, 2
locate 20, 1
clreol
