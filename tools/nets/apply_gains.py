#!/usr/bin/env python3
"""Writes a network file with each output's row of W3 scaled by a gain (es_tune.py --blocks gains, whose
checkpoints are such files): the swing of each joint about its bias, the other blocks as they are.

  apply_gains.py NET.bin OUT.bin G0,G1,...   (one gain per output)
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import es_tune  # noqa: E402


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    net = es_tune.Network(argv[0], ["gains"])
    try:
        gains = np.array([float(g) for g in argv[2].split(",")])
    except ValueError:
        sys.exit("apply_gains.py: gains %r: want comma-separated numbers" % argv[2])
    if gains.size != net.n_out or not np.all(np.isfinite(gains)):
        sys.exit("apply_gains.py: %d gains for %d outputs" % (gains.size, net.n_out))
    net.write(argv[1], gains - 1.0)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
