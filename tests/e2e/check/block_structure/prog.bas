' Blocks and loops that close nothing, or are never closed; near misses in between.
next
x = 1
if x == 1
  print "one"
else
  print "other"
endif
endif
for i = 1 to 3
  if i == 2
    next
  endif
  if i == 3 then next
  print i
next
while x < 3
  x = x + 1
wend
if x == 5 then wend
repeat
  x = x - 1
until x == 0
until x == 0
if x
  print "x"
else x = 2
endif
if x
  print "x"
done: endif
if x then
  print "always"
endif
else
if x
  for j = 1 to 2
    while x
