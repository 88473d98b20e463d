' another mode clears the screen; mode 1 has 40 columns, so a 41-column window is refused and text wraps at 40
cls
vwrite "cleared by the mode switch"
vmode 1
window 1, 1, 41, 5
vwrite "forty columns: this text is longer than forty characters"
