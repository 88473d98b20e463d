#!/usr/bin/env corvane
' hello.bas: a first Corvane program
name$ = "world"
for i = 1 to 3
  print "Hello, "; name$; "! ("; i; ")"
next
