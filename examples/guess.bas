#!/usr/bin/env corvane
' guess.bas: guess the secret number between 1 and 100.
' Usage: corvane guess.bas [seed]   (the same seed always picks the same number)

seed = num(token$(cmdline$(1), 2, " "))
if seed == 0 then seed = time()
' A small linear congruential generator; the arithmetic wraps at 32 bits.
seed = seed * 1103515245 + 12345
secret = ((seed shr 16) and 32767) mod 100 + 1

print "I am thinking of a number between 1 and 100."
tries = 0
repeat
  input "Your guess: "; guess$
  if guess$ == "" then goto give_up
  guess = num(guess$)
  tries = tries + 1
  if guess < secret then print guess; " is too low."
  if guess > secret then print guess; " is too high."
until guess == secret
print "Right! It was "; secret; ". You needed "; tries; " tries."
end

give_up:
print
print "Giving up? It was "; secret; "."
