#!/usr/bin/env corvane
x = 1
