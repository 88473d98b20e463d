while "x"
wend
