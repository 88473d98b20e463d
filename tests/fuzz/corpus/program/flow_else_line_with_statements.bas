' a line that starts with else and carries statements is not a block else; its statements never run
if 1
  print "true block"
else 1 +
  print "still running after the else line"
endif
if 0
  print "false block"
else 1 +
  print "continues after the else line"
endif
print "end"
