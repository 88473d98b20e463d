' omitted and negative arguments keep what they stand for; out-of-range targets and windows change nothing
cls
locate 10, 3
vwrite "A";
locate , 5
vwrite "B";
locate 100, 1
vwrite "C";
locate 0, 0
vwrite "D";
locate -1, -1
vwrite "E";
window , 2, 3, 4
locate 1, 7
vwrite "F";
window 10, 5, 5, 10
window 1, 1, 40
locate 80, 8
vwrite "G";
vwrite "H";
color , 1
vwrite "I";
color -1, 2
vwrite "J";
color 7, 0
locate 5, 12
vwrite "K"
