#!/usr/bin/env python3
"""Writes a network file with each output's row of W3 scaled by a gain (es_tune.py --blocks gains, whose
checkpoints are such files): the swing of each joint about its bias, the other blocks as they are.

  apply_gains.py NET.bin OUT.bin G0,G1,...   (one gain per output)
  apply_gains.py NET.bin OUT.bin FILE.gains  (recorded offsets: a tuned file rebuilt byte for byte)

FILE.gains: text, '#' starts a comment; the offsets (gain less 1, es_tune's state z, written with repr) separated
by blanks or newlines, as many as NET has outputs, each finite and above -1 (a gain of 0 or less would silence or
mirror the joint's swing). es_tune writes row times 1 + z, so the offsets, not the gains, give its bytes.
A line `then` starts another set of offsets, applied to the file the sets before it wrote: a search started from an
already tuned file (each write rounds to float32, so the product of the gains in one set would not give its bytes).
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import es_tune  # noqa: E402


def read_offsets(text, n_out):
    """The offsets of a gains file's text; ValueError saying what is wrong."""
    words = []
    for line in text.splitlines():
        words += line.split("#", 1)[0].split()
    if len(words) != n_out:
        raise ValueError("%d offsets, the network has %d outputs" % (len(words), n_out))
    out = []
    for i, w in enumerate(words):
        try:
            v = float(w)
        except ValueError:
            raise ValueError("offset %d: %r is not a number" % (i, w)) from None
        if not math.isfinite(v) or v <= -1.0:
            raise ValueError("offset %d: %r (a gain must stay above 0)" % (i, w))
        out.append(v)
    return np.array(out, np.float64)


def read_stages(text, n_out):
    """The sets of offsets of a gains file's text, in the order they apply; ValueError saying what is wrong."""
    stages = [[]]
    for line in text.splitlines():
        if line.split("#", 1)[0].strip() == "then":
            stages.append([])
        else:
            stages[-1].append(line)
    out = []
    for k, lines in enumerate(stages):
        try:
            out.append(read_offsets("\n".join(lines), n_out))
        except ValueError as e:
            raise ValueError("set %d: %s" % (k + 1, e) if len(stages) > 1 else str(e)) from None
    return out


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    try:
        net = es_tune.Network(argv[0], ["gains"])
    except (OSError, ValueError) as e:
        sys.exit("apply_gains.py: %s" % e)
    if argv[2].endswith(".gains"):
        try:
            with open(argv[2]) as f:
                stages = read_stages(f.read(), net.n_out)
        except (OSError, ValueError) as e:
            sys.exit("apply_gains.py: %s: %s" % (argv[2], e))
        for z in stages[:-1]:
            net.write(argv[1], z)
            net = es_tune.Network(argv[1], ["gains"])
        z = stages[-1]
    else:
        try:
            gains = np.array([float(g) for g in argv[2].split(",")])
        except ValueError:
            sys.exit("apply_gains.py: gains %r: want comma-separated numbers" % argv[2])
        if gains.size != net.n_out or not np.all(np.isfinite(gains)):
            sys.exit("apply_gains.py: %d gains for %d outputs" % (gains.size, net.n_out))
        z = gains - 1.0
    net.write(argv[1], z)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
