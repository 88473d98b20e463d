' a wait for typed input blocks: the answer comes after two seconds, and the wait uses no measurable
' processor time
input "Name? "; n$
print "Hello, "; n$
