' with standard input a file, its bytes are the keys, escape sequences included; keys and input lines share it
for i = 1 to 6
  print sleep(0)
next
input a$
print "line "; a$
print inkey()
input b$
print "line "; b$
print sleep(0)
print inkey()
