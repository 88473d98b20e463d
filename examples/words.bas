#!/usr/bin/env corvane
' words.bas: string processing: words, capitals, reversal, palindromes and a simple cipher.
text$ = "the quick brown fox jumps over the lazy dog"
print "Text:      "; text$

' Count the letters and the vowels with pos(, which ignores case: blanks and punctuation are no letters.
letters = 0
vowels = 0
for i = 1 to length(text$)
  c$ = mid$(text$, i, 1)
  if pos("abcdefghijklmnopqrstuvwxyz", c$) then letters = letters + 1
  if pos("aeiou", c$) then vowels = vowels + 1
next
print "Letters:   "; letters; " of "; length(text$); " characters, words: "; token(text$, " ")

' Capitalise each word.
title$ = ""
for i = 1 to token(text$, " ")
  word$ = token$(text$, i, " ")
  first$ = upper$(left$(word$, 1))
  title$ = title$ + first$ + mid$(word$, 2, 99) + " "
next
print "Title:     "; trim$(title$)

' Reverse the text one character at a time.
reversed$ = ""
for i = 1 to length(text$)
  reversed$ = mid$(text$, i, 1) + reversed$
next
print "Reversed:  "; reversed$

print "Vowels:    "; vowels

' Caesar cipher: shift each letter 13 places; doing it twice gives the text back.
secret$ = text$
gosub rot13
print "Rot13:     "; secret$
gosub rot13
print "Back:      "; secret$

' Palindromes, ignoring case and blanks.
restore phrases
for p = 1 to 3
  read phrase$
  squeezed$ = ""
  for i = 1 to token(phrase$, " ")
    squeezed$ = squeezed$ + token$(phrase$, i, " ")
  next
  backward$ = ""
  for i = 1 to length(squeezed$)
    backward$ = mid$(squeezed$, i, 1) + backward$
  next
  ' String comparisons ignore case.
  if squeezed$ == backward$ then print phrase$; ": a palindrome" else print phrase$; ": not a palindrome"
next
end

rot13:
  out$ = ""
  for i = 1 to length(secret$)
    c = asc(mid$(secret$, i, 1))
    if (c >= 97) and (c <= 122) then c = (c - 97 + 13) mod 26 + 97
    out$ = out$ + chr$(c)
  next
  secret$ = out$
  return

phrases:
data "Never odd or even", "Was it a car or a cat I saw", "Corvane"
