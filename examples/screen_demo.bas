#!/usr/bin/env corvane
' screen_demo.bas: colours, windows, cursor placement and scrolling on the text screen.
' Run it in a terminal of at least 80 by 25 characters.
color 7, 0
cls

' A title bar: clreol paints the rest of the row in the current background.
color 15, 1
locate 1, 1
clreol
vwrite "  Corvane screen demo";

' The sixteen foreground colours on a black background.
color 7, 0
locate 3, 3
vwrite "Colours:";
for c = 0 to 15
  color c, 0
  locate 13 + c * 4, 3
  vwrite str$(c);
next

' A window is a screen inside the screen: cls, clreol and vwrite stay in it.
color 0, 3
window 3, 5, 38, 13
cls
vwrite "A window from column 3 to 38,"; chr$(13)
vwrite "rows 5 to 13. Text that is too long for one row goes on on the next."; chr$(13)
vwrite chr$(13)
vwrite "Tabs:", "a", "b"; chr$(13)

' A second window that scrolls: twelve lines into nine rows.
color 14, 4
window 43, 5, 78, 13
cls
for i = 1 to 12
  vwrite "line "; i; " of 12"; chr$(13)
next

' Back to the whole screen for the closing words.
window 1, 1, 80, 25
color 10, 0
locate 3, 15
vwrite "The right window has scrolled: lines 1 to 4 are gone.";
color 7, 0
