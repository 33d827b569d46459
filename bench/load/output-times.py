# Fed a pane's output by tmux pipe-pane: writes the time each piece of it
# arrived, one line each, as seconds since the epoch and the piece's length.
import os
import sys
import time

# A first line says the times are being taken.
sys.stdout.write("%.6f 0\n" % time.time())
sys.stdout.flush()
while True:
    piece = os.read(0, 65536)
    if not piece:
        break
    sys.stdout.write("%.6f %d\n" % (time.time(), len(piece)))
    sys.stdout.flush()
