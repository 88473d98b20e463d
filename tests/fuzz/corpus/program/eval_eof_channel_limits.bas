' eof( limits the channel to 9 from above first, then to 0; true is 32
open 9, "one.txt", "r"
open 0, "one.txt", "r"
print eof(9); eof(12); eof(0); eof(-4); eof(5)
input# 9, a$
print a$; eof(12)
input# 9, a$
print eof(9); eof(12); eof(2147483647); eof(0)
input# 0, a$
input# 0, a$
print eof(-2147483648)
