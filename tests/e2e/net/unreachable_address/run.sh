# In a network namespace of our own with only loopback up, 10.1.2.3 has no route: no packet can leave.
exec unshare -rn bash -c 'ip link set lo up && exec "$CORVANE" prog.bas'
