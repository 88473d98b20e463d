' Lines that do not load, each after the near miss that does; the check goes on past each.
price = 15 / 10
price = 1.5
dim a[3]
dim b(3)
total = a[1]
total = a(1)
again: n = n + 1
x = 1: y = 2: print y
print "no number"
10 print "hi"
x = length(a$)
x = len(a$)
if x == 1 then print "one"
if x == 1 print "one"
if x == 1
  print "one"
end if
