#!/usr/bin/env python3
"""Writes type 4's sprint-turn kick network (sym_ext19_kick) from its sprint network (sym_ext19).

    python3 tools/nets/make_sprint_kick.py [--tables skills/networks/weights]

The kick phase feeds the network the sprint's observation with four entries replaced: input 0 the kick step
(0-18) instead of the cycle count (at its cap, 93, by then), input 2 the ball's height instead of the heading
deviation, inputs 37 and 38 the ball's place instead of two arm angles. The neutral kick network drove the running
robot into the start posture short of the ball, where it often fell. This one keeps running the sprint's gait for the
kick's 19 cycles, straight on (deviation 0, arm angles at the sprint's mean): the sprint's weights with those four
inputs held at those values, folded into the first layer's bias. Its outputs are then reshaped about the start
posture's: out = posture + GAIT * (sprint - posture) + OFFSET, folded into the output layer; GAIT and OFFSET were
searched on the server by sprint_kick_search.py (data/README.md, "Type-4 server cloning"). Standard library only;
the output is a function of sym_ext19.inc and these constants alone, so a retrained sprint means running this again
(and searching the constants anew), after make_sprint_rot.py limits its steering input.
"""
import argparse
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import emit_tables  # noqa: E402
import make_neutral  # noqa: E402

IN = 80
HIDDEN = 64
CLIP = 5.0  # the compiled networks clip every normalised input to +-5
# input -> the value the sprint network sees there while sprinting straight on (None: its mean)
HELD = {0: 93.0, 2: 0.0, 37: None, 38: None}
# the kick's outputs about the start posture's: the gait's share and an offset per output
GAIT = 1.0346
OFFSET = [1.7132, -0.058, -0.2443, 0.5871, -0.4546, -1.0704, -1.0218, -1.2638, 0.3466, 0.9388, 0.6613, 0.135, 0.302,
          -1.1075, 0.3818, 1.7668, -0.2801, 0.7546, -0.33, -0.2985, 1.7613, 0.804]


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


def reshaped(tables):
    """The output layer folded so that it answers posture + GAIT * (out - posture) + OFFSET."""
    posture = make_neutral.policy_posture_bias()
    kern3 = [f32(GAIT * w) for w in tables[-2]]
    bias3 = [f32(GAIT * b + (1.0 - GAIT) * p + o) for b, p, o in zip(tables[-1], posture, OFFSET)]
    return tables[:-2] + [kern3, bias3]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tables", default=os.path.join(HERE, "..", "..", "skills", "networks", "weights"))
    a = ap.parse_args(argv)
    nets = emit_tables.networks()
    if nets["sym_ext19"] != nets["sym_ext19_kick"]:
        raise SystemExit("sym_ext19 and sym_ext19_kick no longer share a layout")
    sprint = emit_tables.read(os.path.join(a.tables, "sym_ext19.inc"), nets["sym_ext19"])
    values = [v for t in reshaped(held_network(sprint)) for v in t]
    emit_tables.emit("sym_ext19_kick", nets["sym_ext19_kick"], values, os.path.join(a.tables, "sym_ext19_kick.inc"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
