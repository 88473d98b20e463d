' The file is read at the first connect: its messages go to standard error, and its SOCKDELAY
' replaces a time limit set before with timeout(.
print timeout(20)
connect 1, 80, "0.0.0.0", "rt"
print timeout(0); " "; status(1)
connect 2, 80, "0.0.0.0", "rt"
print "read once"
