' to a pipe or a file the console writes the plain text of vwrite, tabs expanded, and nothing for the rest
cls
color 14, 1
locate 10, 5, 0
window 5, 5, 20, 10
vwrite "a", "b"
vwrite "abcd", "e"
vwrite "x";
clreol
vwrite "y"; chr$(13)
vmode 1
print "print as ever"
