' A function call that opens an expression runs on an empty value stack (a fuzz finding).
b$ = "Yz"
x$ = token$("a,b,,c", 2, ",") + trim$("  x  ") + upper$(b$)
print x$
n = length(x$) + asc(x$)
print n
