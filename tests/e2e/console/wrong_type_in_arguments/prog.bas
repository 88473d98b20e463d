' Each line below runs as a program of its own (run.sh), since a run-time error ends the run. Every
' argument of color, locate, vmode and window is a number: a string in any slot is "Wrong type", an
' omitted slot before it or not.
color "14"
color c$
color 14, "1"
color , "1"
locate "1", 1
locate 1, chr$(49)
locate , , "0"
vmode "3"
vmode 3, "0"
vmode , c$
window "1", 1, 40, 10
window 1, "1", 40, 10
window 1, 1, 40, "10"
window , "1", 40, 10
