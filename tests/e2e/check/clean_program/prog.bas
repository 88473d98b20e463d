#!/usr/bin/env corvane
' A program with nothing to report: jumps, blocks, loops, data and the near misses of every warning.
dim score[5]
restore scores
for i = 1 to 5
  read score[i]
next
best = 0
total = 0
i = 0
while i < 5
  i = i + 1
  if score[i] < 0 then goto skip
  total = total + score[i]
  if score[i] > best
    best = score[i]
  else
    gosub note_lower
  endif
skip:
wend
for i = 5 to 1 step -1
  if (score[i] > 40) and (score[i] < 90) then print i; " ";
  if i == 3 then next
  print "-";
next
print
print "total "; total; ", best "; best; ", mean "; (total - best * 0) / 5
print "left to right: "; (10 - 2 * 3) - 1; " "; 1 + 2 * 3 - 4; " "; 8 / 4 / 2
k = 7181
if (k and 255) == 13 then print "enter"
n = 0
repeat
  n = n + 1
until n == 3
end

note_lower:
  lower = lower + 1
  return

scores:
data 55, 80, "-1"
data 95, 30
