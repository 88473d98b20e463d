for x = 0 to 1
  print "x="; x
  if x
    print " true part"
    if 0
      print " never"
      if 1
        print " never either"
      endif
    else
      print " nested else"
    endif
  else
    print " false part"
    if 1
      print " nested in false"
    else
      print " not this"
    endif
  endif
  print " after"
next
if 0
  print "skipped"
endif
print "end"
