goto twice
print "skipped"
twice: print "first definition"
goto after
twice: print "second definition"
after:
n = 3
back: n = n - 1
if n then goto back
print "n "; n
a_very_long_label_name_that_goes_on_and_on_well_beyond_seventy_nine_characters_in_all_of_its_length_x: print "long label"
if n == 0 then n = 1 else goto done
goto a_very_long_label_name_that_goes_on_and_on_well_beyond_seventy_nine_characters_in_all_of_its_length_x
done: print "done"
