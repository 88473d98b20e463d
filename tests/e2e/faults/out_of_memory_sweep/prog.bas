' Arrays of numbers and of strings, a string grown by doubling, a subroutine: the allocations of a run.
dim n[100]
dim s$[20]
t$ = "ab"
for i = 1 to 6
  t$ = t$ + t$
  s$[i] = t$
  n[i] = length(t$)
  gosub show
next
print s$[6]
end

show:
  print i; " "; n[i]
  return
