open 12, "nine.txt", "w"
print# 9, "channel "; 9
close 9
open -1, "zero.txt", "w"
print# 0, "a";
print# 0, "b"
print# 0, 1, 2
close 0
close 5
open 1, "zero.txt", "r"
input# 1, l$
print l$; " "; eof(1)
input# 1, l$
print l$; " "; eof(1)
input# 1, l$
print "["; l$; "] "; eof(1)
input# 1, n
print n; " "; eof(1)
close 1
print eof(1); eof(99); eof(-3)
' reopening a channel closes the old file first, writing its buffered text
open 2, "first.txt", "w"
print# 2, "buffered"
open 2, "second.txt", "w"
print# 2, "second"
open 3, "first.txt", "r"
input# 3, f$
print f$
open 4, "numbers.txt", "r"
input# 4, x
input# 4, y
print x + y
' a last line without a line end sets the end-of-file indicator at once
open 5, "last.txt", "r"
input# 5, z$
print z$; " "; eof(5)
