' --check with no file names is the usage mistake; this program is not read
