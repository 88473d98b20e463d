' Ctrl-C during a wait ends the run with status 130 and the terminal put back
cls
color 14, 1
locate 1, 1, 0
vwrite "waiting"
k = sleep(0)
print "never"
