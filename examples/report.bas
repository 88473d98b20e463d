#!/usr/bin/env corvane
' report.bas: writes a sales report to a text file, then reads it back and adds it up.
' Usage: corvane report.bas [file]   (default: /tmp/corvane-sales.txt, replaced at each run and left there)
' The default lies outside the current folder, so that a run from a source tree leaves the tree as it was.
' A program cannot read the environment (TMPDIR) nor remove a file: hence a fixed name, shown when written.
file$ = token$(cmdline$(1), 2, " ")
if file$ == "" then file$ = "/tmp/corvane-sales.txt"

open 1, file$, "w"
print# 1, "# quarterly sales, one region per line: name;q1;q2;q3;q4"
restore regions
for i = 1 to 4
  read region$, q1, q2, q3, q4
  print# 1, region$; ";"; q1; ";"; q2; ";"; q3; ";"; q4
next
close 1
print "Wrote "; file$

' Read the file line by line; eof( turns true only after a read found nothing.
open 2, file$, "r"
print
print "Region        Total   Best"
grand = 0
input# 2, line$
while eof(2) == 0
  if left$(line$, 1) != "#" then gosub show_region
  input# 2, line$
wend
close 2
print "--------------------------"
total$ = "        " + str$(grand)
print "All regions"; right$(total$, 8)
end

' Prints one line of the report for line$ and adds its total to grand.
show_region:
  name$ = token$(line$, 1, ";")
  total = 0
  best = 0
  for q = 1 to 4
    amount = num(token$(line$, q + 1, ";"))
    total = total + amount
    if amount > best then best = amount
  next
  grand = grand + total
  name$ = name$ + "            "
  total$ = "        " + str$(total)
  best$ = "       " + str$(best)
  print left$(name$, 11); right$(total$, 8); right$(best$, 7)
  return

regions:
data "North", 120, 135, 150, 160
data "East", 90, 80, 110, 95
data "South", 200, 210, 190, 220
data "West", 60, 75, 70, 85
