# Bytes that trickle in do not stretch a receive's time limit, and the waits use no processor time.
python3 "$(dirname "$0")/../measure.py" --cpu 0.3 --wall 1.5 7 -- "$CORVANE" prog.bas
