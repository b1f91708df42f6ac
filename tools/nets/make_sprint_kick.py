#!/usr/bin/env python3
"""Writes type 4's sprint-turn kick network (sym_ext19_kick) from its sprint network (sym_ext19).

    python3 tools/nets/make_sprint_kick.py [--tables skills/networks/weights]

The kick phase feeds the network the sprint's observation with four entries replaced: input 0 the kick step
(0-18) instead of the cycle count (at its cap, 93, by then), input 2 the ball's height instead of the heading
deviation, inputs 37 and 38 the ball's place instead of two arm angles. The neutral kick network drove the running
robot into the start posture short of the ball, where it often fell. This one keeps running the sprint's gait for the
kick's 19 cycles, straight on (deviation 0, arm angles at the sprint's mean): the sprint's weights with those four
inputs held at those values, folded into the first layer's bias. Standard library only; the output is a function
of sym_ext19.inc alone, so a retrained sprint means running this again.
"""
import argparse
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import emit_tables  # noqa: E402

IN = 80
HIDDEN = 64
CLIP = 5.0  # the compiled networks clip every normalised input to +-5
# input -> the value the sprint network sees there while sprinting straight on (None: its mean)
HELD = {0: 93.0, 2: 0.0, 37: None, 38: None}


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def held_network(tables):
    """sym_ext19's tables with the HELD inputs' first-layer weights folded into its bias."""
    mean, stdev, kern1, bias1 = tables[0], tables[1], list(tables[2]), list(tables[3])
    for i, v in HELD.items():
        x = 0.0 if v is None else max(-CLIP, min(CLIP, f32(f32(v - mean[i]) / stdev[i])))
        for h in range(HIDDEN):
            bias1[h] = f32(bias1[h] + kern1[h * IN + i] * x)
            kern1[h * IN + i] = 0.0
    return [mean, stdev, kern1, bias1] + [list(t) for t in tables[4:]]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tables", default=os.path.join(HERE, "..", "..", "skills", "networks", "weights"))
    a = ap.parse_args(argv)
    nets = emit_tables.networks()
    if nets["sym_ext19"] != nets["sym_ext19_kick"]:
        raise SystemExit("sym_ext19 and sym_ext19_kick no longer share a layout")
    sprint = emit_tables.read(os.path.join(a.tables, "sym_ext19.inc"), nets["sym_ext19"])
    values = [v for t in held_network(sprint) for v in t]
    emit_tables.emit("sym_ext19_kick", nets["sym_ext19_kick"], values, os.path.join(a.tables, "sym_ext19_kick.inc"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
