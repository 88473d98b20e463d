# Memory stays at one receive buffer however much arrives; the close of a connection whose peer never stops
# sending keeps to the time limit (1 s).
python3 "$(dirname "$0")/../measure.py" --rss 20000 --wall 0 5 -- "$CORVANE" prog.bas
