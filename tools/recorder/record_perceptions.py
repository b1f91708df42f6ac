#!/usr/bin/env python3
"""Relay between one player and the server that writes every perception to a file.

Starts the player command with "{port}" replaced by the relay's own port, forwards the bytes of
both directions unchanged (so sync mode and the length framing pass through as they are) and
writes each server message's payload as one line (length prefix removed, a trailing NUL dropped).

  python3 tools/recorder/record_perceptions.py --out type0.txt [--server 127.0.0.1:3100] \
      -- build/teamagent -h 127.0.0.1 -p {port} -u 9 -r 0 -t Alpha

Exits when the player or the server ends the connection; passes SIGTERM/SIGINT on to the player.
"""
import argparse
import os
import selectors
import signal
import socket
import struct
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True, help="file for the perceptions, one per line")
    ap.add_argument("--server", default="127.0.0.1:3100", help="host:port of the server's agent port")
    ap.add_argument("--limit", type=int, default=0, help="stop recording after this many messages (0: all)")
    ap.add_argument("player", nargs=argparse.REMAINDER, help="-- player command with {port}")
    a = ap.parse_args()
    cmd = a.player[1:] if a.player[:1] == ["--"] else a.player
    if not cmd:
        ap.error("no player command")
    host, port = a.server.rsplit(":", 1)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    own_port = listener.getsockname()[1]
    player = subprocess.Popen([w.replace("{port}", str(own_port)) for w in cmd])

    def stop(signum, _frame):
        player.send_signal(signum)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    listener.settimeout(60)
    try:
        down, _ = listener.accept()
    except socket.timeout:
        player.kill()
        sys.exit("recorder: the player never connected")
    up = socket.create_connection((host, int(port)))
    for s in (down, up):
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    out = open(a.out, "wb")
    pending = b""
    written = 0
    sel = selectors.DefaultSelector()
    sel.register(down, selectors.EVENT_READ, up)
    sel.register(up, selectors.EVENT_READ, down)
    try:
        while True:
            for key, _ in sel.select():
                data = key.fileobj.recv(65536)
                if not data:
                    return
                key.data.sendall(data)
                if key.fileobj is not up:
                    continue
                pending += data
                while len(pending) >= 4:
                    (n,) = struct.unpack(">I", pending[:4])
                    if len(pending) < 4 + n:
                        break
                    payload = pending[4:4 + n].split(b"\0", 1)[0]
                    pending = pending[4 + n:]
                    if a.limit and written >= a.limit:
                        continue
                    out.write(payload.replace(b"\n", b" ") + b"\n")
                    written += 1
                out.flush()
    finally:
        out.close()
        for s in (down, up):
            s.close()
        if player.poll() is None:
            player.terminate()
            try:
                player.wait(5)
            except subprocess.TimeoutExpired:
                player.kill()


if __name__ == "__main__":
    main()
