' The second character of the mode text chooses: "b" or "B" there makes a binary connection, whose receive(
' takes CR LF as data; anything else, a text too short to have one included, a line connection. A channel
' below 0 is channel 0.
connect -3, @PORT@, "127.0.0.1", "rb"
connect 1, @PORT@, "127.0.0.1", "wB"
connect 2, @PORT@, "127.0.0.1", "b"
connect 3, @PORT@, "127.0.0.1", "rt"
connect 4, @PORT@, "127.0.0.1", ""
connect 5, @PORT@, "127.0.0.1", "Bt"
for c = 0 to 5
  l$ = receive(c)
  print c; ": "; length(l$)
next
for c = 0 to 5
  disconnect c
next
