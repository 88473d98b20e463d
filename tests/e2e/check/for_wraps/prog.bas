' for loops whose constant start, limit and step reach the limit only by wrapping round 32 bits.
for i = 5 to 1 step -1
next
for i = 5 to 1
next
for i = 1 to 10 step 2
next
for i = 1 to 10 step -1
next
for i = 2147483600 to 2147483647 step 47
next
for i = 2147483600 to 2147483647 step 100
next
for i = -2147483600 to -2147483647 step -100
next
for i = 3 to 3 step 0
next
for i = 1 to 3 step 0
next
n = 1
for i = 5 to n
next
