#!/usr/bin/env python3
"""Writes the Dovik kick network (type 4's kick out of the walk) from a table of joint speeds.

    python3 tools/nets/make_dovik_kick.py [--table tools/nets/dovik_kick.csv] \
        [--out skills/networks/weights/Dovik.inc]

The network is not trained: it plays the table. The skill evaluates it in the vision cycles of its first
seven cycles (step 0-6, input 66 = step * 0.02); the table gives each driven joint (ids 2-23) a speed, as a
fraction of the joint speed limit in (-1, 1), for the early steps (0-2) and for the late steps (3-6):

    joint,name,early,late[,early_target,early_gain,late_target,late_gain]

With the last four columns the joint is also driven toward a target angle (degrees) in that phase: the
output is tanh(atanh(speed) + gain * (target - angle)), the angle being the joint's own input (3 + id).
A line "switch,A,B,DEGREES[,LATE]" followed by a second block of 22 rows makes the first block apply while
the angle of joint A less that of joint B is DEGREES + 1 or more and the second block while it is DEGREES or
less (the two blend in between); with LATE the late steps test that angle instead. A line "pitch,RATE" in
place of a switch tests the torso instead: the block before it applies while the torso pitches forward at
RATE + 1 degrees per second or faster (the gyro's x rate, negated: a robot tipping forward reads positive) and
the block after it at RATE or slower. A second switch
line after the second block and a third block make the second block apply only while its own test holds as
well, and the third otherwise: the first block whose switch holds plays.
A line "ball,JOINT,EARLY,LATE,FROM[,TO]" after a block's rows moves that block's early and late targets of JOINT
by EARLY and LATE degrees per centimetre that the ball lies farther right than FROM metres (input 1, the ball's
sideways place, right positive), counting no farther than TO; a ball left of FROM leaves the targets as given.
The joint needs a gain there.

Layer 1: unit 0 = 1; units 1, 2 = relu(1000 s - 50), relu(1000 s - 51) (s the step input), whose
difference is the late phase, 0 or exactly 1; units 3, 4 = relu(z), relu(z - 1) with z = A - B - DEGREES
(in degrees; a pitch line's z = -gyro x - RATE), whose difference s is the switch's share (units 5, 6 for a
second switch), then a pair with z = A - B - LATE for each switch that has a late angle (its share in the late
phase); then relu(+x), relu(-x) for the angle x / 100 of every joint with a gain; then relu(y - FROM) and
relu(y - TO) for each block's ball line (y the ball's sideways place), whose difference is how far past FROM
it counts. A block's share is its own switch's share less every earlier switch's (the last block: 1 less every
switch's), taken in each phase from that phase's pairs, 1 when it plays and 0 or less otherwise.
Layer 2: unit 0 = 1, unit 1 = late; one unit per block and phase, relu(block share + phase share - 1),
carrying the speeds and targets; the angle units passed on once per block and phase, relu(x - 16 (2 - block
share - phase share)); a ball line's unit likewise, once per joint, block and phase it steers.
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

N_IN, HIDDEN, N_OUT, STEP_INPUT, ANGLE_INPUT = 67, 256, 22, 66, 3
BALL_Y = 1  # the ball's sideways place, metres, right positive
GYRO_X = ANGLE_INPUT + 24  # after the 24 joint angles, degrees per second
PITCH = -1  # a switch's joint A for a pitch line: the forward pitch rate, no joint B
LIMIT = 0.999  # a speed fraction at +-1 has no finite atanh
ANGLE_SCALE = 100.0  # angles enter the network as degrees / 100 (inputs are clipped at +-10)
GATE = 16.0  # larger than any scaled angle: closes an angle unit outside its phase


MAX_SWITCHES = 2


def read_table(path, steers=None):
    """(blocks, switches): blocks a list of one to three lists of rows (joint id, name, early, late,
    early_target, early_gain, late_target, late_gain) for joints 2..23; switches a list of (A, B, degrees),
    one fewer than the blocks ((PITCH, PITCH, rate) for a pitch line). A list given as steers receives the
    ball lines as (block, joint, early, late, from, to), to None when the line has none."""
    blocks, switches = [[]], []
    steers = [] if steers is None else steers
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split(",")]
            if parts[0] == "switch":
                if len(switches) >= MAX_SWITCHES or len(parts) not in (4, 5) or len(blocks[-1]) != N_OUT:
                    raise ValueError("%s:%d: at most %d switch,A,B,DEGREES[,LATE] lines, each after a block of 22 "
                                     "rows" % (path, n, MAX_SWITCHES))
                try:
                    a, b, deg = int(parts[1]), int(parts[2]), float(parts[3])
                    late = float(parts[4]) if len(parts) == 5 else deg
                except ValueError:
                    raise ValueError("%s:%d: switch needs two joint ids and an angle" % (path, n))
                if not (2 <= a <= 23 and 2 <= b <= 23 and abs(deg) <= 180 and abs(late) <= 180):
                    raise ValueError("%s:%d: switch joints 2..23, angles within +-180" % (path, n))
                switches.append((a, b, deg) if late == deg else (a, b, deg, late))
                blocks.append([])
                continue
            if parts[0] == "ball":
                try:
                    joint, early, late, start = int(parts[1]), float(parts[2]), float(parts[3]), float(parts[4])
                    stop = float(parts[5]) if len(parts) == 6 else None
                    ok = len(parts) in (5, 6) and (stop is None or start < stop <= 1)
                except (ValueError, IndexError):
                    ok = False
                if not ok or len(blocks[-1]) != N_OUT or not 2 <= joint <= 23 or not (
                        abs(early) <= 100 and abs(late) <= 100 and abs(start) <= 1):
                    raise ValueError("%s:%d: ball,JOINT,EARLY,LATE,FROM[,TO] after a block's 22 rows (TO past FROM)"
                                     % (path, n))
                # a later line for the same joint of a block replaces the earlier, as the runner's player does
                steers[:] = [t for t in steers if t[:2] != (len(blocks) - 1, joint)]
                steers.append((len(blocks) - 1, joint, early, late, start, stop))
                continue
            if parts[0] == "pitch":
                if len(switches) >= MAX_SWITCHES or len(parts) != 2 or len(blocks[-1]) != N_OUT:
                    raise ValueError("%s:%d: a pitch,RATE line stands where a switch may, after a block of 22 rows"
                                     % (path, n))
                try:
                    rate = float(parts[1])
                except ValueError:
                    raise ValueError("%s:%d: pitch needs a rate" % (path, n))
                if not abs(rate) <= 900:
                    raise ValueError("%s:%d: pitch rate within +-900 degrees per second" % (path, n))
                switches.append((PITCH, PITCH, rate))
                blocks.append([])
                continue
            if len(parts) not in (4, 8):
                raise ValueError("%s:%d: need joint,name,early,late[,early_target,early_gain,late_target,"
                                 "late_gain]" % (path, n))
            try:
                joint = int(parts[0])
                values = [float(p) for p in parts[2:]] + [0.0] * (8 - len(parts))
            except ValueError:
                raise ValueError("%s:%d: joint must be an integer, the rest numbers" % (path, n))
            for v in values[:2]:
                if not abs(v) <= LIMIT:
                    raise ValueError("%s:%d: speed %r outside [-%g, %g]" % (path, n, v, LIMIT, LIMIT))
            if not all(abs(v) <= 1000 for v in values[2:]):
                raise ValueError("%s:%d: targets and gains within +-1000" % (path, n))
            blocks[-1].append((joint, parts[1]) + tuple(values))
    for rows in blocks:
        if [r[0] for r in rows] != list(range(2, 2 + N_OUT)):
            raise ValueError("%s: need one row per joint 2..23, in order%s" % (
                path, " in each block" if switches else ""))
    return blocks, switches


def tables(blocks, switches, steers=()):
    mean = [0.0] * N_IN
    stdev = [1.0] * N_IN
    kern1 = [0.0] * (HIDDEN * N_IN)
    bias1 = [0.0] * HIDDEN
    kern2 = [0.0] * (HIDDEN * HIDDEN)
    bias2 = [0.0] * HIDDEN
    kern3 = [0.0] * (N_OUT * HIDDEN)
    bias3 = [0.0] * N_OUT

    def k1(unit, inp, w):
        kern1[unit * N_IN + inp] = w

    def k2(unit, src, w):
        kern2[unit * HIDDEN + src] = w

    # layer 1
    bias1[0] = 1.0
    k1(1, STEP_INPUT, 1000.0)
    bias1[1] = -50.0
    k1(2, STEP_INPUT, 1000.0)
    bias1[2] = -51.0
    # a switch's unit pair for the late steps, when it has an angle of its own there
    late_pair = {}
    for k, sw in enumerate(switches):
        if len(sw) == 4:
            late_pair[k] = 3 + 2 * len(switches) + 2 * len(late_pair)
    for k, sw in enumerate(switches):
        a, b, deg = sw[:3]
        # a rate enters as degrees per second / 100, as the angles do
        terms = [(GYRO_X, -ANGLE_SCALE)] if a == PITCH else [(ANGLE_INPUT + a, ANGLE_SCALE),
                                                               (ANGLE_INPUT + b, -ANGLE_SCALE)]
        pairs = [(3 + 2 * k, deg)] + ([(late_pair[k], sw[3])] if k in late_pair else [])
        for first, angle in pairs:
            for unit, off in ((first, 0.0), (first + 1, 1.0)):
                for inp, w in terms:
                    stdev[inp] = ANGLE_SCALE ** 2
                    k1(unit, inp, w)
                bias1[unit] = -angle - off
    first_angle = 3 + 2 * len(switches) + 2 * len(late_pair)
    controlled = [j for j in range(2, 2 + N_OUT) if any(r[5] or r[7] for rows in blocks for r in rows if r[0] == j)]
    angle_unit = {}
    for i, j in enumerate(controlled):
        stdev[ANGLE_INPUT + j] = ANGLE_SCALE ** 2
        angle_unit[j] = (first_angle + 2 * i, first_angle + 1 + 2 * i)
        k1(first_angle + 2 * i, ANGLE_INPUT + j, 1.0)
        k1(first_angle + 1 + 2 * i, ANGLE_INPUT + j, -1.0)

    ball_unit = {}  # (block, from, to): the units relu(y - from) and relu(y - to) (None: no cap)
    next_unit = first_angle + 2 * len(controlled)
    for m, _, _, _, start, stop in steers:
        if (m, start, stop) not in ball_unit:
            units = []
            for edge in (start, stop):
                if edge is None:
                    units.append(None)
                    continue
                k1(next_unit, BALL_Y, 1.0)
                bias1[next_unit] = -edge
                units.append(next_unit)
                next_unit += 1
            ball_unit[(m, start, stop)] = units
    assert next_unit <= HIDDEN

    # layer 2: constant and late phase
    k2(0, 0, 1.0)
    k2(1, 1, 1.0)
    k2(1, 2, -1.0)

    def add(unit, src, w):
        k2(unit, src, kern2[unit * HIDDEN + src] + w)

    def phase_share(unit, phase, w):  # adds w * (1 - late) or w * late
        if phase == 0:
            add(unit, 0, w)
            w = -w
        add(unit, 1, w)
        add(unit, 2, -w)

    def switch_share(unit, k, w, phase):  # adds w * switch k's share in that phase
        first = late_pair[k] if phase == 1 and k in late_pair else 3 + 2 * k
        add(unit, first, w)
        add(unit, first + 1, -w)

    def block_share(unit, m, w, phase):  # adds w * the block's share in that phase
        if m == len(switches):
            add(unit, 0, w)
        else:
            switch_share(unit, m, w, phase)
        for k in range(m):
            switch_share(unit, k, -w, phase)

    # one unit per block and phase: relu(block share + phase share - 1)
    carrier = {}
    for m in range(len(blocks)):
        for phase in (0, 1):
            unit = 2 + 2 * m + phase
            carrier[(m, phase)] = unit
            add(unit, 0, -1.0)
            block_share(unit, m, 1.0, phase)
            phase_share(unit, phase, 1.0)
    # angle units of each block and phase: relu(x - GATE (2 - block share - phase share))
    first = 2 + 2 * len(blocks)
    gated = {}
    for i, j in enumerate(controlled):
        for m in range(len(blocks)):
            for phase in (0, 1):
                for s in (0, 1):
                    unit = first + 4 * len(blocks) * i + 4 * m + 2 * phase + s
                    gated[(j, m, phase, s)] = unit
                    add(unit, 0, -2 * GATE)
                    block_share(unit, m, GATE, phase)
                    phase_share(unit, phase, GATE)
                    add(unit, angle_unit[j][s], 1.0)
    steered = {}
    for m, joint, early, late, start, stop in steers:
        for phase, k in ((0, early), (1, late)):
            if k:
                unit = first + 4 * len(blocks) * len(controlled) + len(steered)
                steered[(m, joint, phase)] = (unit, k)
                add(unit, 0, -2 * GATE)
                block_share(unit, m, GATE, phase)
                phase_share(unit, phase, GATE)
                low, high = ball_unit[(m, start, stop)]
                add(unit, low, 1.0)
                if high is not None:
                    add(unit, high, -1.0)
    assert first + 4 * len(blocks) * len(controlled) + len(steered) <= HIDDEN

    # outputs
    for m, rows in enumerate(blocks):
        for out, r in enumerate(rows):
            joint, _, early, late, et, eg, lt, lg = r
            for phase, (speed, target, gain) in enumerate(((early, et, eg), (late, lt, lg))):
                kern3[out * HIDDEN + carrier[(m, phase)]] = math.atanh(speed) + gain * target
                if gain:
                    kern3[out * HIDDEN + gated[(joint, m, phase, 0)]] = -gain * ANGLE_SCALE
                    kern3[out * HIDDEN + gated[(joint, m, phase, 1)]] = gain * ANGLE_SCALE
                if (m, joint, phase) in steered:
                    if not gain:
                        raise ValueError("a ball line steers joint %d, which has no gain in that phase" % joint)
                    unit, k = steered[(m, joint, phase)]
                    kern3[out * HIDDEN + unit] = gain * k * 100
    return mean + stdev + kern1 + bias1 + kern2 + bias2 + kern3 + bias3


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--table", default=os.path.join(HERE, "dovik_kick.csv"))
    ap.add_argument("--out", default=os.path.join(ROOT, "skills", "networks", "weights", "Dovik.inc"))
    a = ap.parse_args(argv)
    try:
        steers = []
        blocks, switches = read_table(a.table, steers)
        values = tables(blocks, switches, steers)
    except (OSError, ValueError) as e:
        print("make_dovik_kick: %s" % e, file=sys.stderr)
        return 2
    raw = a.out + ".raw"
    with open(raw, "wb") as f:
        f.write(struct.pack("<%df" % len(values), *values))
    try:
        return emit_tables.main(["Dovik", "--raw", raw, "--out", a.out]) or 0
    finally:
        os.remove(raw)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
