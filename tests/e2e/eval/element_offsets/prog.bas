' An element named by a variable plus or minus a constant: the index wraps to 16 bits, then comes into range.
dim a[5]
j = 0
a[j - 1] = 7
a[j + 65539] = 9
j = -2147483648
a[j - 1] = 11
a[j + 2147483647] = 13
k = 70000
a[k - 65536] = 15
print a[0]; " "; a[1]; " "; a[2]; " "; a[3]; " "; a[4]; " "; a[5]
a[j + 1] = a[j - 1] + 1
print a[0]; " "; a[5]
b[k - 1] = 1
