' sleep( ends with the first key and gives its code; without a key it gives 0 when the time is up
k = inkey()
print "ready"
k = sleep(0)
print k
k = sleep(10)
print k
k = sleep(1)
print k
k = sleep(10)
print k
