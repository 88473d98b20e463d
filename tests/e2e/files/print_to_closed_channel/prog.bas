open 1, "kept.txt", "w"
print# 1, "kept"
print# 2, "x"
