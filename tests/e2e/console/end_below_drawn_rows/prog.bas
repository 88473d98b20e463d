' the run ends with the console cursor above the lowest row drawn and print's text, without a line end, after
' it: the prompt starts the line below the lowest row used
cls
color 14, 1
locate 1, 2
vwrite "row two"
locate 1, 6
vwrite "row six, the lowest"
color 7, 0
locate 30, 3
print "printed on row three";
end
