' at the end of a standard input that is no terminal no key can come: sleep(0) gives 0 at once, inkey( 0, and
' sleep(1) still waits its second
print sleep(0)
print inkey()
print sleep(1)
