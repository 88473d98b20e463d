restore start
read a, b$, c
print a; " "; b$; " "; c
' the data of a label may start on the line after it; directly following data lines chain
restore table
read x y
read s$, t, u$
print x; " "; y; " "; s$; " "; t; " "; u$
read v, w
print v; " "; w
' after the data are used up, restore starts over
restore start
read a
print a
restore commas
read p, q, r, z$
print p; q; r; z$
if 1 then restore start else print "not this"
read a
print "else after restore "; a
end
start: data 1, "two", 3
table:
data 10, 20
data 42, "12x", 7 rem
data "", 8
commas: data 1; 2, 3,
data "Ğ, "
