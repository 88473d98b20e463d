read x
data 1
