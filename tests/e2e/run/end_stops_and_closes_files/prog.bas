open 1, "out.txt", "w"
print# 1, "written before end"
print "one"
if 1 then end
print "never"
