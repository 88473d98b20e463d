' draws, waits for a key while the window is resized, then draws again and prints
cls
locate 1, 1
vwrite "top line"
locate 1, 3
vwrite "waiting"
k = sleep(0)
locate 1, 4
vwrite "after the resize"
print "printed"
