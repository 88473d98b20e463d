' binding levels, the single reduction per operator, prefixes, wrap-around, division and shifts
a = 3
b = 3
x = 20
print 2 + 3 * 4
print 2 * 3 + 4
print 1 + 2 - 3 + 4
print 10 - 2 * 3 - 1
print 8 / 4 / 2
print a == b + 1
print 1 < 2 == 1
print x > 0 and x < 10
print (x > 0) and (x < 10)
print 3 + 4 and 1
print 2 * 3 shl 1
print 1 + 2 shl 3
print -7 / 2
print -7 mod 2
print 7 mod -2
print not 5
print not 0
print !0
print not 1 + 1
print -a * b
print 1 shl 31
print -8 shr 1
print -1 shr 40
print 1 shl 256
print 1 shl -1
print 2147483647 + 1
print 65536 * 65536
print -2147483648 / -1
print -2147483648 mod -1
print -2147483648
print 4294967296
print 12 and 10; " "; 12 or 10
print -1 < 1; 3 =< 3; 3 => 4; 3 != 3; 3 =! 4
