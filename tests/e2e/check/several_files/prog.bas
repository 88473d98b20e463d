' The second of four files: its error comes after the first file's report.
print 1.5
