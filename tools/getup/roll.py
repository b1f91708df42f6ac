"""Tuning problem (tools/tune/tune.py) for the roll that starts the side get-up: lying on its left side, the robot
plays two tuned slots and one slot with both arms overhead; the score is how soon it lies flat on its front
(torso forward axis pointing down, `fz` below -0.9 in the runner's log, and staying so), from the behaviour runner's
tip onto the left side, beam heading varied per evaluation. Trials run in play-on (kick-off sent,
the runner waits for it), where the server freezes self-colliding joints as in a game.

    /usr/bin/python3 tools/tune/tune.py tools/getup/roll.py --evals 200 --jobs 3

The right side's file is the mirror image. The best numbers go into tools/movs/motions.txt (poses sideLRoll1/2).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tune import flat_face_down_from, runner_rows  # noqa: E402  tools/getup/tune.py

NAME = "getroll"
KEY = "movs/getup/GetUpSideLeft.xml"
JOINTS = ["lleg1", "rleg1", "lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4", "lleg5", "rleg5", "lleg6", "rleg6",
          "larm1", "rarm1", "larm2", "rarm2", "larm3", "rarm3", "larm4", "rarm4"]
RANGE = {"lleg1": (-90, 1), "rleg1": (-90, 1), "lleg2": (-25, 45), "rleg2": (-45, 25), "lleg3": (-25, 100),
         "rleg3": (-25, 100), "lleg4": (-130, 1), "rleg4": (-130, 1), "larm1": (-120, 120), "rarm1": (-120, 120),
         "larm2": (-1, 95), "rarm2": (-95, 1), "larm4": (-90, 1), "rarm4": (-1, 90)}
# The start: the first search's mean of the rolls that ended face down (85 evaluations from a hand design).
START = {
    "swing": (0.42, {"larm1": 98, "rarm1": 3, "larm2": 3, "rarm2": -16, "larm4": -28, "rarm4": 60, "lleg1": -2,
                     "rleg1": -13, "lleg2": 13, "rleg2": -5, "lleg3": -18, "rleg3": 66, "lleg4": -45, "rleg4": -16}),
    "roll": (0.4, {"larm1": 91, "rarm1": -25, "larm2": 25, "rarm2": -20, "larm4": -19, "rarm4": 31, "lleg1": -31,
                   "rleg1": -8, "lleg2": -12, "rleg2": 8, "lleg3": 62, "rleg3": 93, "lleg4": -7, "rleg4": -34}),
}
OVER = ("front", 0.3, {"larm1": 90, "rarm1": 90})
RUN_S = 2.6

PARAMS = []
for slot, (delta, pose) in START.items():
    PARAMS.append({"name": slot + ":delta", "start": delta, "step": 0.05, "low": 0.1, "high": 0.7})
    for j, (lo, hi) in RANGE.items():
        PARAMS.append({"name": slot + ":" + j, "start": float(pose.get(j, 0)), "step": 10.0, "low": lo, "high": hi})


def slots(params):
    out = []
    for slot in START:
        pose = {j: round(params[slot + ":" + j]) for j in RANGE}
        out.append((slot, round(params[slot + ":delta"] / 0.02) * 0.02, pose))
    out.append(OVER)
    return out


def write(params, directory):
    text = ['<?xml version="1.0" encoding="ISO-8859-1"?>\n<!DOCTYPE behavior [\n']
    text += ['<!ENTITY %s "%d">\n' % (j, i + 2) for i, j in enumerate(JOINTS)]
    text.append(']>\n<behavior name="GetUpSideLeft" type="SlotBehavior">\n')
    for name, delta, pose in slots(params):
        text.append('  <slot name="%s" delta="%g">\n' % (name, delta))
        text += ['    <move id="&%s;" angle="%g"/>\n' % (j, pose.get(j, 0)) for j in JOINTS]
        text.append('  </slot>\n')
    text.append('</behavior>\n')
    path = os.path.join(directory, KEY)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("".join(text))


def evaluate(directory, ctx):
    log = os.path.join(directory, "runner.log")
    heading = (ctx.index * 137 + 17) % 360 - 180
    runner = ("%s -h 127.0.0.1 -u 1 -r 0 -b -3 0 %d --wait-play-on --tip left --data-dir %s --behaviour %s "
              "--seconds %g --log %s") % (
        ctx.program("runner"), heading, directory, KEY, RUN_S, log)
    ctx.run_trial([runner], RUN_S + 4, run_dir=os.path.join(directory, "trial"), kickoff="Left",
                  soccer_vars=["NotStandingMaxTime=1000"])
    rows = runner_rows(log)
    if not rows:
        raise RuntimeError("the runner never ran the roll")
    # Flat on the front from some time on: the earliest such time; otherwise how far down the front got.
    flat = flat_face_down_from(rows)
    if flat is not None and flat <= RUN_S - 0.3:
        return -flat, {"flat_at": flat}
    return -RUN_S - 1.0 - min(fz for _, fz, _ in rows[-15:]), {"flat_at": None, "fz_end": rows[-1][1]}
