x = abs(y
