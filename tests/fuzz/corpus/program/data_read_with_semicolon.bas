restore list
read a; b
list: data 1, 2
