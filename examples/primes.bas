#!/usr/bin/env corvane
' primes.bas: the sieve of Eratosthenes.
limit = 10000
dim composite[limit]

' Cross out every multiple of each prime, starting at its square.
p = 2
while p * p <= limit
  if composite[p] == 0
    for m = p * p to limit step p
      composite[m] = 1
    next
  endif
  p = p + 1
wend

print "The primes below 200:"
line$ = ""
column = 0
for n = 2 to 199
  if composite[n] == 0
    ' Right-align each number in a field of five characters.
    field$ = "     " + str$(n)
    line$ = line$ + right$(field$, 5)
    column = column + 1
    if column == 10
      print line$
      line$ = ""
      column = 0
    endif
  endif
next
if line$ != "" then print line$

count = 0
for n = 2 to limit
  if composite[n] == 0 then count = count + 1
next
print
print "There are "; count; " primes up to "; limit; "."
