#!/usr/bin/env corvane
' http_client.bas: fetches a page over HTTP/1.0 and prints its status line and headers.
' Usage: corvane http_client.bas [host [port [path]]]   (defaults: 127.0.0.1, 80, /)
args$ = cmdline$(1)
host$ = token$(args$, 2, " ")
if host$ == "" then host$ = "127.0.0.1"
port = num(token$(args$, 3, " "))
if port == 0 then port = 80
path$ = token$(args$, 4, " ")
if path$ == "" then path$ = "/"
x = timeout(10)
connect 1, port, host$, "rt"
if status(1) != 1
  print "Cannot connect to "; host$; " port "; port
  end
endif
' Each line ends in CR LF: the CR of the text, then the line feed that send adds.
send 1, "GET " + path$ + " HTTP/1.0" + chr$(13)
send 1, "Host: " + host$ + chr$(13)
send 1, "Connection: close" + chr$(13)
send 1, chr$(13)
' The status line and the headers end at the first empty line.
repeat
  line$ = receive(1)
  if line$ != "" then print line$
until line$ == ""
disconnect 1
