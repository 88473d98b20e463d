open 1, "long.txt", "r"
input# 1, a$
input# 1, b$
input# 1, c$
print length(a$); " "; length(b$); " "; c$; " "; eof(1)
