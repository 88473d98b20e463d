# The blocked send keeps to the time limit and the program ends in a few seconds, without spinning.
python3 "$(dirname "$0")/../measure.py" --cpu 0.5 --wall 0.5 4 -- "$CORVANE" prog.bas
touch ended
