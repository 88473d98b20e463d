' the first closing line after the break is the next of a for loop that was never entered
repeat
  break
  for i = 1 to 2
  next
until 1
