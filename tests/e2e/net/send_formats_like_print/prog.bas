' Channel 12 is channel 9; what "send" writes is "print" text with tabs expanded and no CR added.
connect 12, @PORT@, "127.0.0.1", "rt"
print status(9); " "; getip(9); " "; ip$(getip(-1))
send 9, "hello"
send 9, "a", "b";
send 9, "cr" + chr$(13)
n = 42
send 9, "n="; n; "!", "tab"
send 9;
disconnect 9
print status(9); " "; getip(9)
