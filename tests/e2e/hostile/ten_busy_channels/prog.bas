' ten connections deliver megabytes at once; every line arrives whole and in order on its own channel
t = timeout(5)
dim expected$[9]
dim lines[9]
dim bad[9]
dim live[9]
for c = 0 to 9
  connect c, @PORT@, "127.0.0.1", "rt"
  send c, c
  for i = 1 to 99
    expected$[c] = expected$[c] + chr$(48 + c)
  next i
  live[c] = 1
next c
left = 10
while left
  for c = 0 to 9
    if live[c]
      l$ = receive(c)
      if l$ == expected$[c] then lines[c] = lines[c] + 1 else gosub odd_line
    endif
  next c
wend
for c = 0 to 9
  print c; ": "; lines[c]; " lines, "; bad[c]; " wrong"
next c
end
odd_line:
if status(c) == 0
  live[c] = 0
  left = left - 1
else
  bad[c] = bad[c] + 1
endif
return
