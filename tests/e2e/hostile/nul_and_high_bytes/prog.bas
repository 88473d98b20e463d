' 8-bit bytes pass unchanged; a NUL, which a text cannot hold, ends one text and the rest comes next
t = timeout(2)
open 1, "line.out", "w"
connect 1, @PORT@, "127.0.0.1", "rt"
gosub take_all
close 1
open 1, "binary.out", "w"
connect 1, @PORT@, "127.0.0.1", "rb"
gosub take_all
close 1
print "done"
end
take_all:
repeat
  l$ = receive(1)
  s = status(1)
  if (l$ != "") or s then print# 1, length(l$); ":"; l$
until s == 0
return
