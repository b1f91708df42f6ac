#!/usr/bin/env python3
"""Limits the steering input of type 4's sprint-turn sprint network (sym_ext19) to +-LIMIT degrees, in its table.

    python3 tools/nets/make_sprint_rot.py [--tables skills/networks/weights]

Input 2 is the heading deviation toward the target, which the skill limits to +-10 degrees. The network's answer to
deviations beyond about 6 degrees throws the robot over: it lurches forward, then falls backward (data/README.md,
"Type-4 server cloning"). The compiled networks clip every normalised input to +-5, so the input's mean becomes 0 and
its deviation LIMIT / 5, with its first-layer weights and the bias rescaled to answer every deviation within the limit
exactly as before: a deviation beyond it counts as the limit. Rerunning it changes nothing; a retrained sprint
(server_train_rot.py) needs it run again, before make_sprint_kick.py. Standard library only.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import emit_tables  # noqa: E402
from make_sprint_kick import CLIP, HIDDEN, IN, f32  # noqa: E402

STEER = 2
LIMIT = 6.0


def limited(tables):
    """sym_ext19's tables with input STEER clipped at +-LIMIT (its mean 0, deviation LIMIT / CLIP)."""
    mean, stdev, kern1, bias1 = list(tables[0]), list(tables[1]), list(tables[2]), list(tables[3])
    dev = f32(LIMIT / CLIP)
    for h in range(HIDDEN):
        w = kern1[h * IN + STEER]
        bias1[h] = f32(bias1[h] - f32(w * f32(mean[STEER] / stdev[STEER])))
        kern1[h * IN + STEER] = f32(w * f32(dev / stdev[STEER]))
    mean[STEER], stdev[STEER] = 0.0, dev
    return [mean, stdev, kern1, bias1] + [list(t) for t in tables[4:]]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tables", default=os.path.join(HERE, "..", "..", "skills", "networks", "weights"))
    a = ap.parse_args(argv)
    layout = emit_tables.networks()["sym_ext19"]
    path = os.path.join(a.tables, "sym_ext19.inc")
    values = [v for t in limited(emit_tables.read(path, layout)) for v in t]
    emit_tables.emit("sym_ext19", layout, values, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
