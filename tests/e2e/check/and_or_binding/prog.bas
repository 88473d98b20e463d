' "and" and "or" among comparisons bind before them: a warning, and the near miss with parentheses.
x = 5
if (x > 0) and (x < 10) then print "inside"
if x > 0 and x < 10 then print "inside"
done = 0
count = 20
if done or (count > 10) then print "stop"
if done or count > 10 then print "stop"
k = 7181
if (k and 255) == 13 then print "enter"
if k and 255 == 13 then print "enter"
flags = k and 255 or 256
