' each break removes its loop's entry: 30 broken loops leave room for 19 open ones
for n = 1 to 30
  while 1
    break
  wend
  repeat
    break
  until 0
next
print "n "; n
for i = 1 to 10
  if i == 4 then break
next
print "i "; i
w = 0
d1: while w < 19
  w = w + 1
  goto d1
wend
print "19 open while loops"
