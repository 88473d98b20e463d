#!/usr/bin/env corvane
print 1.5
