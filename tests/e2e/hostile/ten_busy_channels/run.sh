# 20 MB through ten channels at once: memory stays at a buffer per channel.
python3 "$(dirname "$0")/../measure.py" --rss 20000 -- "$CORVANE" prog.bas
