#!/usr/bin/env python3
"""Plays a recorded game's perceptions to the player and writes every message it answers.

A stand-in server on an ephemeral loopback port: it takes the player's scene message, then
sends the recorded perceptions one at a time, each after the player's previous answer closed
by "(syn)", as the real server does in sync mode. The recordings do not depend on what the
player answers, so two builds that compute the same thing write the same file: a check that a
change kept the behaviour.

    tools/replay/effector_replay.py build/teamagent ../shared/samples/perceptions-type0.txt out.txt [--type 0]
"""
import argparse
import socket
import struct
import subprocess
import sys


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError("player closed the connection")
        data += chunk
    return data


def read_message(conn):
    (length,) = struct.unpack("!I", read_exact(conn, 4))
    return read_exact(conn, length).rstrip(b"\0").decode("ascii", "replace")


def send_message(conn, text):
    data = text.encode("ascii")
    conn.sendall(struct.pack("!I", len(data)) + data)


def with_unum_and_team(message, unum, side):
    insert = " (unum %d) (team %s)" % (unum, side)
    at = message.find("(GS")
    return message + "(GS" + insert + ")" if at < 0 else message[:at + 3] + insert + message[at + 3:]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("program")
    ap.add_argument("recording", help="one perception message per line")
    ap.add_argument("out", help="file for the player's messages, one per line")
    ap.add_argument("--type", type=int, default=0, help="robot type of the recording")
    ap.add_argument("--unum", type=int, default=1)
    ap.add_argument("--side", choices=["left", "right"], default="left")
    ap.add_argument("--team", default="Test")
    ap.add_argument("--timeout", type=float, default=10.0, help="seconds to wait for one answer")
    args = ap.parse_args()

    with open(args.recording) as f:
        perceptions = [line.rstrip("\r\n") for line in f if line.strip()]
    if not perceptions:
        sys.exit("effector_replay: no messages in %s" % args.recording)
    perceptions[0] = with_unum_and_team(perceptions[0], args.unum, args.side)

    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(args.timeout)
    port = listener.getsockname()[1]
    player = subprocess.Popen([args.program, "-h", "127.0.0.1", "-p", str(port), "-r", str(args.type),
                               "-u", str(args.unum), "-t", args.team],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    answers = []
    try:
        conn, _ = listener.accept()
        conn.settimeout(args.timeout)
        answers.append(read_message(conn))  # the scene message
        for i, perception in enumerate(perceptions):
            send_message(conn, perception)
            # The start-up exchange answers the first message twice: init, then the beam.
            for _ in range(2 if i == 0 else 1):
                while True:
                    answer = read_message(conn)
                    answers.append(answer)
                    if "(syn)" in answer:
                        break
    finally:
        player.kill()
        player.wait()
    with open(args.out, "w") as f:
        for answer in answers:
            f.write(answer + "\n")
    print("effector_replay: %d perceptions, %d answers -> %s" % (len(perceptions), len(answers), args.out))


if __name__ == "__main__":
    main()
