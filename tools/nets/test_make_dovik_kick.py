"""The kick network the generator writes, evaluated as the player evaluates it (inputs over their deviation,
clipped at +-10, two ReLU layers, tanh): a pitch line plays the block before it while the torso tips forward
faster than its rate, whatever the joint switch after it says, and blends over one degree per second; a ball line
turns its block's target only for a ball right of its start; a switch's late angle holds in the late steps only."""
import math
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import make_dovik_kick as mk  # noqa: E402

failures, expect = checks.collector()


def network(values):
    n, h, o = mk.N_IN, mk.HIDDEN, mk.N_OUT
    v = np.array(values, dtype=np.float64)
    cut = np.cumsum([n, n, h * n, h, h * h, h, o * h, o])
    mean, dev, k1, b1, k2, b2, k3, b3 = np.split(v, cut[:-1])
    k1, k2, k3 = k1.reshape(h, n), k2.reshape(h, h), k3.reshape(o, h)

    def run(x):
        z = np.clip((np.asarray(x, dtype=np.float64) - mean) / np.sqrt(dev), -10, 10)
        a = np.maximum(k1 @ z + b1, 0)
        a = np.maximum(k2 @ a + b2, 0)
        return np.tanh(k3 @ a + b3)
    return run


def read(lines):
    """(blocks, switches, steers) of a table of these lines, read as the generator reads its file."""
    with tempfile.TemporaryDirectory(prefix="dovik-test-") as d:
        path = os.path.join(d, "t.csv")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        steers = []
        blocks, switches = mk.read_table(path, steers)
    return blocks, switches, steers


# joint 7 driven at 0.1 (the pitch block), 0.2 (joint 7 leading joint 6 by more than 10) or 0.3, joint 8 pulled
# toward 30 degrees late in the pitch block only
lines = []
for speed in ("0.1", "0.2", "0.3"):
    if speed == "0.2":
        lines.append("pitch,100")
    if speed == "0.3":
        lines.append("switch,7,6,10")
    for j in range(2, 24):
        late8 = "0,0,30,0.05" if speed == "0.1" else "0,0,0,0"
        lines.append("%d,j,%s" % (j, "%s,%s" % (speed, speed) if j == 7 else "0,0," + late8 if j == 8 else "0,0"))
blocks, switches, _ = read(lines)
run = network(mk.tables(blocks, switches))
half = math.tanh(0.5 * math.atanh(0.1) + 0.5 * math.atanh(0.3))
# (gyro x, hip 6, hip 7, knee 8, step, joint 7's speed, joint 8's speed)
cases = [(-150, 20, 45, 0, 0, 0.1, 0.0), (-150, 45, 45, 10, 4, 0.1, math.tanh(0.05 * 20)),
         (-5000, 45, 45, 0, 0, 0.1, 0.0), (-100, 20, 45, 10, 4, 0.2, 0.0), (150, 20, 45, 0, 0, 0.2, 0.0),
         (150, 45, 45, 10, 4, 0.3, 0.0), (-100.5, 45, 45, 0, 0, half, 0.0)]
for gyro, hip6, hip7, knee8, step, want7, want8 in cases:
    x = np.zeros(mk.N_IN)
    x[mk.GYRO_X], x[3 + 6], x[3 + 7], x[3 + 8], x[mk.STEP_INPUT] = gyro, hip6, hip7, knee8, step * 0.02
    out = run(x)
    expect(abs(out[5] - want7) < 1e-5 and abs(out[6] - want8) < 1e-5,
           "gyro %g hip6 %g step %d: joint 7 %.5f (want %.5f), joint 8 %.5f (want %.5f)"
           % (gyro, hip6, step, out[5], want7, out[6], want8))

for bad in (["pitch"], ["pitch,fast"], ["pitch,1000"], ["pitch,7,6,10"]):
    try:
        read(lines[:22] + bad + lines[23:45])
        failures.append("accepted %s" % bad)
    except ValueError:
        pass

# A switch with a late angle: joint 7 at 0.4 while it leads joint 6 by more than 10 early or by more than -5 late,
# else -0.2; with a second switch after it, that switch keeps its one angle.
late_lines = []
for speed, sw in (("0.4", "switch,7,6,10,-5"), ("-0.2", "switch,8,6,0"), ("0.1", None)):
    late_lines += ["%d,j,%s" % (j, "%s,%s" % (speed, speed) if j == 7 else "0,0") for j in range(2, 24)]
    if sw:
        late_lines.append(sw)
blocks, switches, _ = read(late_lines)
expect(switches == [(7, 6, 10.0, -5.0), (8, 6, 0.0)], "switches read as %s" % (switches,))
run = network(mk.tables(blocks, switches))
# (lead of joint 7 over joint 6, joint 8 less joint 6, step, joint 7's speed)
for lead, knee, step, want in [(20, 5, 0, 0.4), (20, 5, 3, 0.4), (5, 5, 0, -0.2), (5, 5, 3, 0.4), (5, 5, 6, 0.4),
                               (-10, 5, 3, -0.2), (-10, -5, 4, 0.1), (5, -5, 0, 0.1),
                               (-4.5, 5, 3, math.tanh(0.5 * math.atanh(0.4) + 0.5 * math.atanh(-0.2)))]:
    x = np.zeros(mk.N_IN)
    x[3 + 6], x[3 + 7], x[3 + 8], x[mk.STEP_INPUT] = 30, 30 + lead, 30 + knee, step * 0.02
    got = run(x)[5]
    expect(abs(got - want) < 1e-5, "late switch, lead %g step %d: joint 7 %.5f (want %.5f)" % (lead, step, got, want))
for bad in ("switch,7,6,10,late", "switch,7,6,10,200", "switch,7,6,10,5,5"):
    try:
        read(late_lines[:22] + [bad] + late_lines[23:45])
        failures.append("accepted %s" % bad)
    except ValueError:
        pass

# A ball line: joint 5 pulled toward 0 (gain 0.05) in both blocks, its target turned 3 degrees early and 1 late per
# centimetre that the ball lies right of 0.05 m, in the first block (joint 7 leading joint 9 by more than 100) only.
ball_lines = []
for block in (0, 1):
    if block:
        ball_lines.append("switch,7,9,100")
    ball_lines += ["%d,j,%s" % (j, "0,0,0,0.05,0,0.05" if j in (5, 13) else "0,0") for j in range(2, 24)]
    if not block:
        ball_lines += ["ball,5,3,1,0.05", "ball,13,3,1,0.05,0.08"]
blocks, switches, steers = read(ball_lines)
run = network(mk.tables(blocks, switches, steers))
# (ball y, knee 9, step, joint 5's speed, joint 13's: its line counts no farther than 0.08 m)
t = math.tanh
for y, knee, step, want, capped in [(0.09, -75, 0, t(0.05 * 12), t(0.05 * 9)),
                                    (0.09, -75, 4, t(0.05 * 4), t(0.05 * 3)),
                                    (0.07, -75, 0, t(0.05 * 6), t(0.05 * 6)), (0.05, -75, 0, 0.0, 0.0),
                                    (-0.2, -75, 0, 0.0, 0.0), (0.09, -35, 0, 0.0, 0.0)]:
    x = np.zeros(mk.N_IN)
    x[mk.BALL_Y], x[3 + 7], x[3 + 9], x[mk.STEP_INPUT] = y, 45, knee, step * 0.02
    got = run(x)
    expect(abs(got[3] - want) < 1e-5 and abs(got[11] - capped) < 1e-5,
           "ball %g knee %g step %d: joints 5, 13 %.5f, %.5f (want %.5f, %.5f)"
           % (y, knee, step, got[3], got[11], want, capped))

for bad in ("ball,5,3,1", "ball,24,3,1,0.05", "ball,5,3,1,2", "ball,5,3,1,0.05,0.04"):
    try:
        read(ball_lines[:22] + [bad] + ball_lines[24:])
        failures.append("accepted %s" % bad)
    except ValueError:
        pass
# a second line for the same joint of a block replaces the first (as the runner's table player does)
blocks, switches, steers = read(ball_lines[:23] + ["ball,5,6,2,0.06"] + ball_lines[23:])
run = network(mk.tables(blocks, switches, steers))
for step, want in ((0, math.tanh(0.05 * 18)), (4, math.tanh(0.05 * 6))):
    x = np.zeros(mk.N_IN)
    x[mk.BALL_Y], x[3 + 7], x[3 + 9], x[mk.STEP_INPUT] = 0.09, 45, -75, step * 0.02
    expect(abs(run(x)[3] - want) < 1e-5, "a repeated ball line, step %d: joint 5 %.5f (want %.5f)"
           % (step, run(x)[3], want))

# a ball line on a joint without a gain cannot steer anything
blocks, switches, steers = read(ball_lines[:22] + ["ball,6,3,1,0.05"] + ball_lines[24:])
try:
    mk.tables(blocks, switches, steers)
    failures.append("a ball line on a joint without a gain was accepted")
except ValueError:
    pass

sys.exit(checks.report(failures))
