a$ = "Ğ"
print -a$
