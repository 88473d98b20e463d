input# 3, a$
