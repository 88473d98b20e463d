#!/usr/bin/env corvane
' planets.bas: a table driven by data lines, read twice with restore.

print "Planet      Distance  Moons  Day (h)"
print "          million km"
farthest$ = ""
most = -1
restore planets
read name$
while name$ != "end"
  read distance, moons, day
  gosub print_row
  if moons > most
    most = moons
    farthest$ = name$
  endif
  read name$
wend
print
print "Most moons: "; farthest$; " with "; most; "."

' A second pass over the same data: the planets with a day shorter than Earth's.
print "Shorter days than Earth:";
restore planets
for i = 1 to 8
  read name$, distance, moons, day
  if day < 24 then print " "; name$;
next
print
end

print_row:
  n$ = name$ + "            "
  d$ = "        " + str$(distance)
  m$ = "       " + str$(moons)
  h$ = "         " + str$(day)
  print left$(n$, 10); right$(d$, 10); right$(m$, 7); right$(h$, 9)
  return

' name, mean distance from the sun in millions of km, known moons, length of day in hours
planets:
data "Mercury", 58, 0, 4223
data "Venus", 108, 0, 2802
data "Earth", 150, 1, 24
data "Mars", 228, 2, 25
data "Jupiter", 778, 95, 10
data "Saturn", 1433, 146, 11
data "Uranus", 2872, 28, 17
data "Neptune", 4495, 16, 16
data "end"
