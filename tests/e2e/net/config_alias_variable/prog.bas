' 0.0.0.0 is no address: the connect only brings the stack up and fails.
connect 1, 80, "0.0.0.0", "rt"
print status(1)
