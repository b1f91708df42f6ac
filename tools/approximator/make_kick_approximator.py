#!/usr/bin/env python3
"""Writes the weight and bias files of the distance-tuned kick approximator.

The approximator blends 15 radial-basis features (centres 2.5 + 10k/15 m,
k = 1..15) whose values sum to 1, so its output is a blend of per-centre
values. The bias holds the shortest kick's values; weight row k holds the
value at centre k minus the bias, interpolated linearly between the shortest
(first centre) and longest (last centre) kick given in the table.
"""
import argparse
import csv
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "robot_models"))
import nao_body  # noqa: E402

CENTRES = 15
OUTPUTS = 25
NAME = "oKick20RightRPF8Ver2"

# Ranges of the leg joints (ids 2-13) in degrees.
JOINT_RANGES = {j: nao_body.joint_range(j) for j in range(2, 14)}


def read_table(path):
    try:
        with open(path, newline="") as f:
            lines = list(csv.reader(f))
    except OSError as e:
        sys.exit(f"{path}: {e.strerror}")
    rows = []
    for line_no, row in enumerate(lines, 1):
        if not row or row[0].startswith("#"):
            continue
        if len(row) != 4:
            sys.exit(f"{path}:{line_no}: expected label,joint,short,long")
        label, joint = row[0], row[1]
        try:
            short, long_ = float(row[2]), float(row[3])
        except ValueError:
            sys.exit(f"{path}:{line_no}: short and long must be numbers")
        if joint != "duration" and not (joint.isdigit() and int(joint) in JOINT_RANGES):
            sys.exit(f"{path}:{line_no}: joint {joint} is neither duration nor a leg joint 2-13")
        for v in (short, long_):
            if joint == "duration":
                if not 0.02 < v <= 3:
                    sys.exit(f"{path}:{line_no}: duration {v} outside (0.02, 3] s")
            else:
                lo, hi = JOINT_RANGES[int(joint)]
                if not lo <= v <= hi:
                    sys.exit(f"{path}:{line_no}: angle {v} outside [{lo}, {hi}] of joint {joint}")
        rows.append((label, short, long_))
    if len(rows) != OUTPUTS:
        sys.exit(f"{path}: {len(rows)} rows, expected {OUTPUTS}")
    return rows


def number(v):
    return f"{v + 0.0:.6f}"  # + 0.0 turns -0.0 into 0.0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", default=os.path.join(here, "kick_parameters.csv"))
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "movs", "type4", "kick"))
    args = parser.parse_args()

    rows = read_table(args.table)
    bias = [short for _, short, _ in rows]
    weights = []
    for k in range(CENTRES):
        f = k / (CENTRES - 1)
        weights.append([(long_ - short) * f for _, short, long_ in rows])

    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, NAME + "_weights.txt"), "w", newline="\n") as f:
        for row in weights:
            f.write(" ".join(number(v) for v in row) + "\n")
    with open(os.path.join(args.out, NAME + "_bias.txt"), "w", newline="\n") as f:
        f.write("\t".join(number(v) for v in bias) + "\n")


if __name__ == "__main__":
    main()
