' found by fuzzing: a literal right after a jump target is one unit for the lister, whatever bytes it holds
gosub nowhere "aßÿÿ
