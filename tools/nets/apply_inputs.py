#!/usr/bin/env python3
"""Writes a network file with some inputs' normalisation moved: what one input does changes without retraining
(the sprint's step counter damped or shifted, the bearing's turn softened). The weights stay as they are.

  apply_inputs.py NET.bin OUT.bin SLOT:SHIFT:SCALE [SLOT:SHIFT:SCALE ...]

Each change adds SHIFT to input SLOT's mean and multiplies its deviation by SCALE. The network then reads
(x - mean - SHIFT) / (SCALE * deviation): a SHIFT of 60 on the step counter reads step s as s - 60; a SCALE of
2 halves the input's swing; SCALE 1000 all but freezes the input at its mean. A slot named twice takes both
changes in turn. Refused: a slot outside the file's inputs, a non-finite shift, a scale that is not positive and
finite, and a deviation that would fall below the file format's floor (the writer would raise it silently).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netfile  # noqa: E402


def parse_change(text, n_in):
    """(slot, shift, scale) of one SLOT:SHIFT:SCALE word; ValueError saying what is wrong."""
    parts = text.split(":")
    if len(parts) != 3:
        raise ValueError("%r: want SLOT:SHIFT:SCALE" % text)
    try:
        slot = int(parts[0])
        shift, scale = float(parts[1]), float(parts[2])
    except ValueError:
        raise ValueError("%r: want an input number and two numbers" % text) from None
    if not 0 <= slot < n_in:
        raise ValueError("%r: the network has inputs 0 to %d" % (text, n_in - 1))
    if not math.isfinite(shift):
        raise ValueError("%r: the shift must be finite" % text)
    if not (math.isfinite(scale) and scale > 0):
        raise ValueError("%r: the scale must be positive and finite" % text)
    return slot, shift, scale


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    try:
        n_in, n_out, n_hidden, blocks = netfile.read(argv[0])
    except (OSError, ValueError) as e:
        sys.exit("apply_inputs.py: %s" % e)
    mean, std = blocks[0], blocks[1]
    try:
        for word in argv[2:]:
            slot, shift, scale = parse_change(word, n_in)
            mean[slot] += shift
            std[slot] *= scale
            if std[slot] < netfile.STD_FLOOR:
                raise ValueError("%r: input %d's deviation %.4g would fall below the floor %g"
                                 % (word, slot, std[slot], netfile.STD_FLOOR))
        netfile.write(argv[1], n_in, n_out, n_hidden, *blocks)
    except (OSError, ValueError) as e:
        sys.exit("apply_inputs.py: %s" % e)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
