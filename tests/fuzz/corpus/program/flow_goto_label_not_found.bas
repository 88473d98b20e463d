x = 1
if x then goto missing
