' An address without a route gives -2, which stays until the next connect or disconnect on the channel.
connect 1, 80, "10.1.2.3", "rt"
print status(1)
print status(1); " "; getip(1)
disconnect 1
print status(1)
connect 1, 80, "10.1.2.3", "rt"
print status(1)
a = available(1)
print status(1)
