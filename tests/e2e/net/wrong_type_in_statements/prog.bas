' Each line below runs as a program of its own (run.sh), since a run-time error ends the run. A string where
' connect or disconnect takes a number, or a number where connect takes a text, is "Wrong type"; a string
' as the channel of send is "Syntax". None of them gets as far as the network.
connect "1", 80, "127.0.0.1", "rt"
connect c$, 80, "127.0.0.1", "rt"
connect 1, "80", "127.0.0.1", "rt"
connect 1, str$(80), "127.0.0.1", "rt"
connect 1, 80, 127, "rt"
connect 1, 80, h, "rt"
connect 1, 80, "127.0.0.1", 0
connect 1, 80, "127.0.0.1", length("rt")
disconnect "1"
disconnect #"1"
disconnect c$ + "1"
send "1", "hello"
send c$; "hello"
