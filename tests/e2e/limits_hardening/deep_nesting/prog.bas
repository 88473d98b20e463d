' nesting at the evaluator's limit of parentheses, and functions as deep as a line allows
print (((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((7)))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))
print abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(-3)))))))))))))))))))))))))))))))))))))))))))))
' a print operand is cut at the first ')' of a call, so nested string functions go through an assignment
s$ = left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$(left$("abcdef", 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5), 5)
print s$
print length(str$(length(str$(length(str$(length(str$(length(str$(length(str$(length(str$(length(str$(length(str$(length(str$(-42))))))))))))))))))))
