' cmdline$( joins the words after the program name, each behind one blank; selector 0 is the program file
print "["; cmdline$(1); "]"
print "["; cmdline$(-1); "]"
p$ = cmdline$(0)
print right$(p$, 8) == "/corvane"; length(p$) > 8
print cmdline$(65536) == p$
