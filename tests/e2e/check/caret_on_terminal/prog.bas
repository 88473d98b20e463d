' On a terminal each report shows its line with a caret under the column; a tab stays a tab.
x = 1
	print x +
if x then goto nowhere
next
