x = abs("é")
