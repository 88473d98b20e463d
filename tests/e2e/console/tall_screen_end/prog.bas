' a screen of 50 rows on a terminal of 12: it ends with its rows on the terminal still in sight, the prompt on
' the line below the lowest of them in use, though the program wrote further down, out of the terminal
vmode 64
color 14, 1
locate 1, 1
vwrite "top row"
locate 1, 40
vwrite "row forty, below the terminal"
locate 3, 7
vwrite "row seven"
color 7, 0
locate 1, 8
vwrite "row eight, the lowest shown"
locate 20, 2
