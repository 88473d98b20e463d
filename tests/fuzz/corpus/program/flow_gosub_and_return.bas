if 1 then gosub sub else print "not run after the return"
print "back"
n = 0
gosub count
print "n "; n
gosub last
print "never"
sub: print "in sub"
return
count: n = n + 1
if n < 5 then gosub count
return
last: print "last"
gosub tail
tail:
