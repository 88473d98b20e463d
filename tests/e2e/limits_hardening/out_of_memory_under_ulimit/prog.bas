' fills string arrays until the memory the process may have runs out
s$ = "x"
for i = 1 to 11
  s$ = s$ + s$
next
for i = 0 to 16382
  dim a$[16382]
next
dim b$[16382]
dim c$[16382]
dim d$[16382]
dim e$[16382]
dim f$[16382]
for i = 0 to 16382
  b$[i] = s$
  c$[i] = s$
  d$[i] = s$
  e$[i] = s$
  f$[i] = s$
next
print "never here"
