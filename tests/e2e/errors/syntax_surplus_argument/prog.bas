a$ = "abc"
print abs(1, 2)
