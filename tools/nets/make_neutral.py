#!/usr/bin/env python3
"""Writes the networks that hold a neutral posture: the embedded network files of the
sprint, run, stop and kick skills and the compiled tables of goalieSave,
sym_ext19, sym_ext19_kick, sym_mlz5_r4_c and mlz (standard library only). Dovik's table is
written by make_dovik_kick.py.

  make_neutral.py --data DIR --tables DIR [--only-files NAMES] [--only-tables NAMES]

Neutral means: weights 0, means 0, deviations (variances) 1, and output biases chosen
so that the skill's action mapping yields its start posture (see data/README.md).
"""
import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "robot_models"))
import emit_tables  # noqa: E402
import nao_body  # noqa: E402
import netfile  # noqa: E402

# name: (nIn, nOut, nHidden)
FILES = {
    "S_12h7c_.Sprint0.bin": (80, 20, 64), "S_12h7e_.Sprint2.bin": (80, 20, 64),
    "S_12h7j.Sprint4.bin": (80, 20, 64), "T_12a4_.SprintStop0.bin": (80, 20, 64),
    "T_12a2_.SprintStop2.bin": (80, 20, 64), "W_3d5_.Run0.bin": (68, 20, 64),
    "W_3d3_.Run2.bin": (68, 20, 64), "W_3d6b.Run4.bin": (68, 20, 64),
    "Z_2.RunStop0.bin": (78, 20, 64), "Z_5.RunStop2.bin": (78, 20, 64), "Z_4_.RunStop4.bin": (78, 20, 64),
    "Y_6_.RunKick0.bin": (84, 20, 64), "Y_9.RunKick2.bin": (84, 20, 64), "Y_8_.RunKick4.bin": (84, 20, 64),
}

# The sprint's start posture of joints 2..21 (degrees) and the robot type 0 ranges.
SPRINT_POSTURE = [0, 0, 0, 0, 30, 30, -60, -60, 30, 30, 0, 0, -90, -90, 0, 0, -90, 90, -90, 90]
TYPE0_RANGES = [nao_body.joint_range(j) for j in range(2, 22)]


def goalie_save_bias():
    """target = lo + (out + 10) / 20 * (hi - lo): the output that gives the posture, clamped to the range."""
    bias = []
    for p, (lo, hi) in zip(SPRINT_POSTURE, TYPE0_RANGES):
        p = min(max(p, lo), hi)
        bias.append(20.0 * (p - lo) / (hi - lo) - 10.0)
    return bias


# Type-4 policy action mapping per channel: bias, negated, scale, offset, posture.
POLICY = [(-1, False, 90, 0, 0), (0, False, 90, 0, 0), (0, False, 45, 0, 0), (0, True, 45, 0, 0),
          (4, False, 80, 30, 30), (0, False, 80, 30, 30), (-2, False, 100, -60, -60), (0, False, 100, -60, -60),
          (0, False, 75, 30, 30), (0, False, 75, 30, 30), (0, False, 20, 0, 0), (0, True, 20, 0, 0),
          (0, False, 100, -70, -90), (3, False, 100, -70, -90), (0, False, 50, 0, 0), (0, True, 50, 0, 0),
          (0, False, 50, -90, -90), (0, True, 50, 90, 90), (0, False, 90, -89, -89), (0, True, 90, 89, 89),
          (0, False, 50, 10, 1), (0, False, 50, 10, 1)]


def policy_posture_bias():
    """The action whose steady mapping (bias, no exchange, negation, target = a * scale / 20 + offset)
    is the policy's start posture."""
    out = []
    for bias, negated, scale, offset, posture in POLICY:
        a = (posture - offset) * 20.0 / scale
        if negated:
            a = -a
        out.append(a - bias + 0.0)  # no negative zeros
    return out


def compiled_values(name):
    tables = emit_tables.networks()[name]
    values = []
    for tname, size in tables:
        if tname == "stdev":
            values += [1.0] * size
        elif name == "goalieSave" and tname == "bias3":
            values += goalie_save_bias()
        elif name == "sym_ext19_kick" and tname == "bias3":
            values += policy_posture_bias()
        else:
            values += [0.0] * size
    return values


COMPILED = ["goalieSave", "sym_ext19", "sym_ext19_kick", "sym_mlz5_r4_c", "mlz"]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--data", required=True, help="folder of the network files")
    ap.add_argument("--tables", required=True, help="folder of the include files")
    ap.add_argument("--only-files", nargs="*")
    ap.add_argument("--only-tables", nargs="*")
    a = ap.parse_args(argv)
    os.makedirs(a.data, exist_ok=True)
    os.makedirs(a.tables, exist_ok=True)
    for name, (n_in, n_out, n_hidden) in sorted(FILES.items()):
        if a.only_files is not None and name not in a.only_files:
            continue
        netfile.write_neutral(os.path.join(a.data, name), n_in, n_out, n_hidden)
    for name in COMPILED:
        if a.only_tables is not None and name not in a.only_tables:
            continue
        values = compiled_values(name)
        raw = os.path.join(a.tables, name + ".raw")
        with open(raw, "wb") as f:
            f.write(struct.pack("<%df" % len(values), *values))
        emit_tables.main([name, "--raw", raw, "--out", os.path.join(a.tables, name + ".inc")])
        os.remove(raw)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
