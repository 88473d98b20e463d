' foreground, background and blink as the PC attribute byte gives them
cls
for c = 0 to 15
  color c, 0
  vwrite chr$(65 + c);
next
vwrite ""; chr$(13)
for c = 0 to 7
  color 0, c
  vwrite chr$(97 + c);
next
vwrite ""; chr$(13)
color 7, 0
vwrite "normal"; chr$(13)
color 14 + 128, 1
vwrite "yellow blinking on blue"; chr$(13)
color 20
vwrite "red: 20 is masked to 4"; chr$(13)
color -1, 9
vwrite "background 9 is blue"; chr$(13)
color
vwrite "no arguments change nothing"; chr$(13)
color 7, 0
