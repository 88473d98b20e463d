' bytes inside literals are text: never an index end, a parenthesis, a number or a variable
dim n[9]
n[2] = 5
n[4] = 6
x = n[length("Ğ")] + n[pos("a]Цb", "Ц") + 1]
print x
y = time(")Ğ	") * 0 + length("	æ")
print y
z$ = upper$("ğ" + chr$(255)) + "ÿ]"
w$ = "Ğ" + chr$(255) + "ÿ]"
print length(z$); " "; asc(right$(z$, 1)); " "; z$ == w$
if "Ğ" == "Ğ" then print "same"
