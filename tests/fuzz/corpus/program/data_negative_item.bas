restore list
read a
list: data -5
