#!/usr/bin/env python3
"""Writes the network a share ALPHA of the way from BASE to NEW, weight by weight: BASE + ALPHA * (NEW - BASE).

  blend_nets.py BASE.bin NEW.bin OUT.bin ALPHA

NEW must be a fine-tune of BASE (train_clone.py --init): the same sizes and the same input normalisation, so that
the weights of the two mean the same inputs. Why: type 0's run fine-tuned on the rounds from the game's start
fell far less there but walked slower straight on, and a share of the change kept the speed (tools/nets/README.md).
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netfile  # noqa: E402


def blend(base, new, alpha):
    """The blended file's (n_in, n_out, n_hidden, blocks); ValueError saying why the two do not blend."""
    if base[:3] != new[:3]:
        raise ValueError("sizes %s and %s differ" % (base[:3], new[:3]))
    if base[3][0] != new[3][0] or base[3][1] != new[3][1]:
        raise ValueError("the input normalisation differs (not a fine-tune of the base)")
    blocks = [np.asarray(a, np.float64) + alpha * (np.asarray(b, np.float64) - np.asarray(a, np.float64))
              for a, b in zip(base[3], new[3])]
    return base[0], base[1], base[2], blocks


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    try:
        alpha = float(argv[3])
    except ValueError:
        sys.exit("blend_nets.py: ALPHA %r is not a number" % argv[3])
    if not (math.isfinite(alpha) and 0.0 <= alpha <= 1.0):
        sys.exit("blend_nets.py: ALPHA %r outside [0, 1]" % argv[3])
    try:
        n_in, n_out, n_hidden, blocks = blend(netfile.read(argv[0]), netfile.read(argv[1]), alpha)
    except (OSError, ValueError) as e:
        sys.exit("blend_nets.py: %s" % e)
    netfile.write(argv[2], n_in, n_out, n_hidden, *blocks)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
