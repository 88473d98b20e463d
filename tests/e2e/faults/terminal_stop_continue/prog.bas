' draws a screen, then waits for a key as long as it takes
cls
color 14, 1
locate 3, 5, 0
vwrite "waiting for a key"
color 7, 0
k = sleep(0)
locate 5, 1
vwrite "got key " + str$(k)
