' a wait blocks: two seconds of sleep( with standard input open and silent use no measurable processor time
print sleep(2)
