' numeric functions: measurements of text, conversion, channels, clock and memory
print abs(-5); " "; abs(-2147483648)
print asc(""); " "; asc("A"); " "; asc("é")
print num("42x"); " "; num("-0"); " "; num(" -7"); " "; num("x1"); " "; num("4294967297")
print pos("HELLO", "ell"); " "; pos("", ""); " "; pos("a", ""); " "; pos("ab", "abc"); " "; pos("xxabab", "AB")
print token("a,,b", ","); " "; token(",,,", ","); " "; token("a, b,c", ", "); " "; token("ab", "")
print length(""); " "; length("HELLO"); " "; length("Ğ")
print eof(12); " "; eof(-3); " "; eof(0)
print inkey()
t = time()
print t >= 0; t < 8640000
print fre() > 0
print time(20) * 0; fre(")") * 0; inkey(1) * 0
