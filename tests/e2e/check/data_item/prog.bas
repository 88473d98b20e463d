' Data items other than numbers and string literals: read raises "Syntax" at them.
restore values
read a, b$, c, d
values:
data 5, "five", "-5", 0
data 5, "five", -5, 0
data 1,, 2
data x
data 1, 2,
