' a read list stores its items in order, each element's index taken before its item; numbers and texts convert
dim a[3]
dim t$[2]
i = 1
restore items
read a[i], b, c$, a[i + 2] t$[i], n$
print a[1]; " "; b; " "; c$; " "; a[3]; " "; t$[1]; " "; n$
restore again
read a[i - 9], a[i + 9]
print a[0]; " "; a[3]
end
items: data 10, 20, "x", 30, "42", 7
again: data 5, 6
