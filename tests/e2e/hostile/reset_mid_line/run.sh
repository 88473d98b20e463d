# The reset ends the receive long before its time limit of 10 s; a send on the reset connection neither
# fails the program nor kills it with SIGPIPE.
python3 "$(dirname "$0")/../measure.py" --cpu 0.3 --wall 0.5 4 -- "$CORVANE" prog.bas
