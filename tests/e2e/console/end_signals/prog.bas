' SIGTERM and SIGHUP end a waiting run through the normal exit: standard output flushed, status 128 + signal
print "started"
k = sleep(20)
print "never"
