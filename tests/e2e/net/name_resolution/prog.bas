' The domain of DOMAINSLIST is tried first for names without a final "."; a final "." asks for the
' name as written; a lookup that gets no answer ends after DOMAINTO; a host text over 255 is refused.
connect 1, 80, "www", "rt"
connect 2, 80, "plain", "rt"
connect 3, 80, "www.example.test.", "rt"
connect 4, 80, "missing", "rt"
h$ = ""
for i = 1 to 32
  h$ = h$ + "abcdefgh"
next
connect 5, 80, h$, "rt"
connect 6, 80, "slow", "rt"
for c = 1 to 6
  print status(c);
next
print
