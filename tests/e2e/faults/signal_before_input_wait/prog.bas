' asks for a line; the signal comes while the prompt is written, before the wait for the line starts
input "name? "; a$
print "got "; a$
