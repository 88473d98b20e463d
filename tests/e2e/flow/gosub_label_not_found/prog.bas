gosub missing
