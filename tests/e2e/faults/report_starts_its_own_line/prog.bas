' a run-time error after text on the screen: the report starts a line of its own, in the terminal's colours
cls
color 14, 1
print "ERR";
color "red"
