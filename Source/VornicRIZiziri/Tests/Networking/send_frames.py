#!/usr/bin/env python3
"""A plain controlling program: connects to the viewer's remote-control port on 127.0.0.1, sends the
bytes of a file as they stand and waits (at most five seconds) for the viewer to close or for the
read side to stay quiet, then exits 0 (1 when it could not connect)."""
import socket
import sys

port = int(sys.argv[1])
data = open(sys.argv[2], "rb").read()
try:
    conn = socket.create_connection(("127.0.0.1", port), timeout=5)
except OSError:
    sys.exit(1)
try:
    conn.sendall(data)
    conn.shutdown(socket.SHUT_WR)
    conn.settimeout(5)
    while conn.recv(4096):
        pass
except OSError:
    # The viewer closed the connection (a refused frame) or stayed quiet: both are fine here.
    pass
finally:
    conn.close()
