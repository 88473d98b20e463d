' "(x op y) mod k" into a variable: each operator with a variable and with a constant, results that wrap at
' 32 bits, negative ones, a negative divisor, constants at and past the 16-bit edge, and a divisor of 1.
x = 2147483647
y = -7
z = 65536
r = (x + y) mod 1000
print r; " ";
r = (x + 1) mod 1000
print r; " ";
r = (y - x) mod 17
print r; " ";
r = (y - 32768) mod 17
print r; " ";
r = (x * z) mod 7
print r; " ";
r = (z * z) mod 997
print r; " ";
r = (y * 32767) mod 1000
print r; " ";
r = (y * -32768) mod 1000
print r; " ";
r = (x * y) mod -13
print r; " ";
r = (y + y) mod 1
print r; " ";
r = 1
for i = 1 to 5
  r = (r * 3) mod 5
  print r;
next
print
r = (x + y) mod 0
