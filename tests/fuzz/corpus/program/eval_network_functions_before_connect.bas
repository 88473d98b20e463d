' network functions on channels that never connected; channel numbers out of range are limited, not refused
print status(1); status(-5); status(99)
print available(1); " "; available(-5); " "; available(99)
print getip(3); getip(12)
print "["; receive(1); "]["; receive(-3); "]["; receive(40); "]"
print status(1)
print timeout(10); " "; timeout(0); " "; timeout(-5); " "; timeout(70000); " "; timeout(40000); " "; timeout(0)
