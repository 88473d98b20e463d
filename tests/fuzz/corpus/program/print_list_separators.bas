print
print 1; 2
print 1, 2
print "a";
print "b"
print "a",
print -5; " "; -2147483648; " "; 2147483647
print "x"; 1 + 2; "y", 3 * 4,
print
print "a", "b"; "c";
print ""
print 7 rem a comment after a list
