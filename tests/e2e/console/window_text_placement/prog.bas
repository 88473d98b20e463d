' text placed by locate and vwrite on the screen and inside a window, with wrap and scroll
cls
vwrite "top left"
locate 71, 24
vwrite "bottom";
window 21, 5, 40, 9
locate 3, 2
vwrite "inside"; chr$(13)
vwrite "a line longer than the window"; chr$(13)
locate 1, 5
vwrite "last row"; chr$(13)
vwrite "scrolled"
locate 15, 5
vwrite "edge"
window 1, 1, 80, 25
locate 1, 12
vwrite "after the window"; chr$(13)
