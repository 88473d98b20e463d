i = 0
while i < 3
  i = i + 1
  print "w"; i
wend
while 0
  print "never"
  while 1
    print "nested never"
  wend
  print "never either"
wend
print "after while"
j = 0
repeat
  j = j + 1
  print "r"; j
until j >= 2
repeat
  print "body runs once"
until 1
print "after repeat"
