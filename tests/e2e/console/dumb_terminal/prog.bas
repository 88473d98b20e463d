' on a terminal of TERM=dumb the console writes plain text, as to a file
cls
color 14, 1
locate 10, 5
vwrite "plain"; chr$(13)
print "and print"
