' Lines that load but fail whenever they run, each after the near miss that does not.
a = 1
b = 2
if a != b then print "differ"
if a <> b then print "differ"
if a == 1 then print "one"
if a = 1 then print "one"
input "a: "; a
input a, b
print "hello"
prnt "hello"
gosub show
gosub shwo
print "total: "; a
print "total: " a
x = 5
20 x = 5
if a$ != "" then print a$
if a$ then print a$
x = a / 2
x = a / 0
end
show: return
