#!/usr/bin/env corvane
' menu.bas: a menu driven by the keyboard. Up and Down move, Enter or a digit picks, q or Escape quits.
KEY_UP = 18432
KEY_DOWN = 20480
KEY_ENTER = 7181
KEY_ESCAPE = 283

dim item$[4]
item$[1] = "Square numbers"
item$[2] = "Powers of two"
item$[3] = "Say hello"
item$[4] = "Quit"
choice = 1

color 7, 0
cls
locate 3, 2
vwrite "Corvane menu  (Up/Down, Enter or 1-4, q quits)";
locate 1, 1, 0
gosub draw_menu

repeat
  key = sleep(0)
  ' A key code is scan code * 256 + character; the low byte is the character.
  character$ = chr$(key and 255)
  picked = 0
  if key == KEY_UP then choice = choice - 1
  if key == KEY_DOWN then choice = choice + 1
  if choice < 1 then choice = 4
  if choice > 4 then choice = 1
  if key == KEY_ENTER then picked = choice
  if pos("1234", character$) then picked = num(character$)
  if (key == KEY_ESCAPE) or (key == 0) or (character$ == "q") then picked = 4
  if picked > 0 then choice = picked
  gosub draw_menu
  if (picked > 0) and (picked < 4) then gosub run_item
until picked == 4

' Leave the screen tidy: default colours, cursor shown, below the output.
color 7, 0
locate 3, 19, 1
vwrite "Goodbye."
end

draw_menu:
  for i = 1 to 4
    locate 5, 3 + i
    if i == choice then color 0, 7 else color 7, 0
    vwrite " "; i; " "; item$[i]; " ";
  next
  color 7, 0
  return

run_item:
  window 3, 10, 78, 17
  color 15, 1
  cls
  if picked == 1
    for n = 1 to 10
      vwrite n * n; " ";
    next
  endif
  if picked == 2
    p = 1
    for n = 0 to 15
      vwrite p; " ";
      p = p * 2
    next
  endif
  if picked == 3 then vwrite "Hello from Corvane!";
  window 1, 1, 80, 25
  color 7, 0
  return
