' return in the then-part or the else-part of a one-line if leaves the subroutine at once
for n = 0 to 3
  gosub count
next
print "done"
end
count:
  if n == 0 then return else print "n>0 ";
  if n == 1 then print "one" else return
  print "after "; n
return
