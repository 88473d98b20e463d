' every control stack holds 19 entries at once; all of them unwind
depth = 0
gosub down
print "back"; depth
end
down: depth = depth + 1
if depth < 18 then gosub down
if depth == 18 then gosub full
return
full: print "gosub full"
for f0 = 1 to 1
for f1 = 1 to 1
for f2 = 1 to 1
for f3 = 1 to 1
for f4 = 1 to 1
for f5 = 1 to 1
for f6 = 1 to 1
for f7 = 1 to 1
for f8 = 1 to 1
for f9 = 1 to 1
for f10 = 1 to 1
for f11 = 1 to 1
for f12 = 1 to 1
for f13 = 1 to 1
for f14 = 1 to 1
for f15 = 1 to 1
for f16 = 1 to 1
for f17 = 1 to 1
for f18 = 1 to 1
w0 = 1
while w0
w0 = 0
w1 = 1
while w1
w1 = 0
w2 = 1
while w2
w2 = 0
w3 = 1
while w3
w3 = 0
w4 = 1
while w4
w4 = 0
w5 = 1
while w5
w5 = 0
w6 = 1
while w6
w6 = 0
w7 = 1
while w7
w7 = 0
w8 = 1
while w8
w8 = 0
w9 = 1
while w9
w9 = 0
w10 = 1
while w10
w10 = 0
w11 = 1
while w11
w11 = 0
w12 = 1
while w12
w12 = 0
w13 = 1
while w13
w13 = 0
w14 = 1
while w14
w14 = 0
w15 = 1
while w15
w15 = 0
w16 = 1
while w16
w16 = 0
w17 = 1
while w17
w17 = 0
w18 = 1
while w18
w18 = 0
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
repeat
print "all full"
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
until 1
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
wend
next
next
next
next
next
next
next
next
next
next
next
next
next
next
next
next
next
next
next
print "unwound"
depth = 0
return
