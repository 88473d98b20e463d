' keys and input lines share one reader: what was typed ahead while keys were read is not lost, and input
' reads an echoed line
k = inkey()
print "ready"
k = sleep(0)
print "key "; k
input "typed ahead: "; a$
print "got "; a$
input "Name? "; n$
print "got "; n$
