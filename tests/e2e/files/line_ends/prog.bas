open 1, "crlf.txt", "r"
input# 1, a$
input# 1, b$
print "["; a$; "]["; b$; "]"; length(a$)
open 2, "out.txt", "w"
' a text ending in CR LF is written with one line feed; a lone CR stays
print# 2, "a" + chr$(13)
print# 2, "b" + chr$(13) + chr$(10);
print# 2, "c" + chr$(13);
print# 2, "d"
close 2
