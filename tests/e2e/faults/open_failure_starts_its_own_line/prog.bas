' a file that cannot be opened after text on the screen: the message starts a line of its own
cls
color 14, 1
print "ERR";
open 1, "no/such/folder/x.txt", "r"
