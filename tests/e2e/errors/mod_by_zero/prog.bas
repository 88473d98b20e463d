y = 7 mod z
