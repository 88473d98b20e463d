' found by fuzzing: a quote inside a jump target's name puts the literals after it out of step;
' the listing in the error report still never reads outside the line or the variable table
goto twice" + "æ" == "цæ
