' NO_COLOR: no colours; a coloured background shows reversed and blink stays
cls
color 14, 0
vwrite "yellow shows plain"; chr$(13)
color 0, 7
vwrite "grey background shows reversed"; chr$(13)
color 14 + 128, 0
vwrite "blink stays"; chr$(13)
color 7, 0
