connect 1, @PORT@, "127.0.0.1", "rt"
print receive(1)
disconnect 1
