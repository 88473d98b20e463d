' vmode with the mode already set: no clear and the cursor stays, but the window is the whole screen again and
' the attribute the normal one
cls
vwrite "kept by vmode 3"; chr$(13)
window 10, 10, 20, 12
color 14, 1
vmode 3
vwrite "whole screen again, normal colours, written where the cursor was"; chr$(13)
vmode , 0
vwrite "direct video off changes nothing seen"
