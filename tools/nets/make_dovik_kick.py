#!/usr/bin/env python3
"""Writes the Dovik kick network (type 4's kick out of the walk) from a table of joint speeds.

    python3 tools/nets/make_dovik_kick.py [--table tools/nets/dovik_kick.csv] \
        [--out skills/networks/weights/Dovik.inc]

The network is not trained: it plays the table open loop. The skill evaluates it in the vision cycles of
its first seven cycles (step 0-6, input 66 = step * 0.02); the table gives each driven joint (ids 2-23) a
speed, as a fraction of the joint speed limit in (-1, 1), for the early steps (0-2) and for the late
steps (3-6). Every input but the step has weight 0, so the speeds do not depend on the ball or the body.

Layer 1: unit 0 = 1, unit 1 = relu(1000 s - 50), unit 2 = relu(1000 s - 60) (s the step input);
layer 2: unit 0 = 1, unit 1 = relu(0.1 (unit 1 - unit 2)), 0 up to step 2 and 1 from step 3;
output j = tanh(atanh(early_j) + (atanh(late_j) - atanh(early_j)) * late).
`runner --dovik-table FILE` plays a table without rebuilding (tools/runner/README.md).
"""
import argparse
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import emit_tables  # noqa: E402

N_IN, HIDDEN, N_OUT, STEP_INPUT = 67, 256, 22, 66
LIMIT = 0.999  # a speed fraction at +-1 has no finite atanh


def read_table(path):
    """[(joint id, name, early, late)] for joints 2..23, from the CSV (lines starting with '#' skipped)."""
    rows = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split(",")]
            if len(parts) != 4:
                raise ValueError("%s:%d: need joint,name,early,late" % (path, n))
            try:
                joint, early, late = int(parts[0]), float(parts[2]), float(parts[3])
            except ValueError:
                raise ValueError("%s:%d: joint must be an integer, speeds numbers" % (path, n))
            for v in (early, late):
                if not abs(v) <= LIMIT:
                    raise ValueError("%s:%d: speed %r outside [-%g, %g]" % (path, n, v, LIMIT, LIMIT))
            rows.append((joint, parts[1], early, late))
    if [r[0] for r in rows] != list(range(2, 2 + N_OUT)):
        raise ValueError("%s: need one row per joint 2..23, in order" % path)
    return rows


def tables(rows):
    mean = [0.0] * N_IN
    stdev = [1.0] * N_IN
    kern1 = [0.0] * (HIDDEN * N_IN)
    bias1 = [0.0] * HIDDEN
    bias1[0] = 1.0
    kern1[1 * N_IN + STEP_INPUT] = 1000.0
    bias1[1] = -50.0
    kern1[2 * N_IN + STEP_INPUT] = 1000.0
    bias1[2] = -60.0
    kern2 = [0.0] * (HIDDEN * HIDDEN)
    bias2 = [0.0] * HIDDEN
    kern2[0 * HIDDEN + 0] = 1.0
    kern2[1 * HIDDEN + 1] = 0.1
    kern2[1 * HIDDEN + 2] = -0.1
    kern3 = [0.0] * (N_OUT * HIDDEN)
    bias3 = [0.0] * N_OUT
    for j, (_, _, early, late) in enumerate(rows):
        a, b = math.atanh(early), math.atanh(late)
        kern3[j * HIDDEN + 0] = a
        kern3[j * HIDDEN + 1] = b - a
    return mean + stdev + kern1 + bias1 + kern2 + bias2 + kern3 + bias3


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--table", default=os.path.join(HERE, "dovik_kick.csv"))
    ap.add_argument("--out", default=os.path.join(ROOT, "skills", "networks", "weights", "Dovik.inc"))
    a = ap.parse_args(argv)
    try:
        rows = read_table(a.table)
    except (OSError, ValueError) as e:
        print("make_dovik_kick: %s" % e, file=sys.stderr)
        return 2
    values = tables(rows)
    raw = a.out + ".raw"
    with open(raw, "wb") as f:
        f.write(struct.pack("<%df" % len(values), *values))
    try:
        return emit_tables.main(["Dovik", "--raw", raw, "--out", a.out]) or 0
    finally:
        os.remove(raw)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
