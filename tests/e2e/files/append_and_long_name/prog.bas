open 1, "log.txt", "a"
print# 1, "new"
close 1
n$ = "a_file_name_that_is_far_longer_than_seventy_nine_characters_" + "and_still_goes_on_for_a_while_yet_0123456789.txt"
open 2, n$, "w"
print# 2, length(n$)
close 2
open 3, n$, "r"
input# 3, l
print l
