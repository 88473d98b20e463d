' print writes at the terminal cursor, which the console leaves on its own cursor; the console goes on after
' what print wrote, and print ignores the console's colours
cls
color 14
vwrite "Title"; chr$(13)
print "printed text"
vwrite "coloured after print"; chr$(13)
locate 30, 10
print "at the console cursor";
vwrite "!"
