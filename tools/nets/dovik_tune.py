"""Tuning problem (tools/tune/tune.py) for type 4's kick out of the walk, the joint speed table of
tools/nets/dovik_kick.csv: the behaviour runner's `--kick dovik` walks up to a ball the trainer placed
and kicks as the field player does (again and again until the ball has gone a metre), playing the
candidate table (`--dovik-table`). Three trials per candidate: the ball straight ahead of the robot,
off to its left and to its right. Score per trial: how far the ball went toward the target (at most 3 m), less 0.3 per
metre it went off the line, less 2.5 when the robot fell; the mean of the three.

    /usr/bin/python3 tools/tune/tune.py tools/nets/dovik_tune.py --evals 45 --jobs 3 --popsize 9
then copy the chosen table over tools/nets/dovik_kick.csv and run tools/nets/make_dovik_kick.py.
Two trials per candidate say little (a kick that fell in 5 of 9 checks scored without a fall here):
check the best few again with 9 or more trials each. The committed table is evaluation 1 of a 45-evaluation
search (hip 0.819, knee 0.445, ankle -0.227, back 0.874, stand_hip -0.097, stand_ankle 0.055): in 18
checks it sent the ball 1 m or more 12 times, 1.3 m on average, and the robot fell in 10 (most falls come
from the kick starting again and again at a ball it did not reach); the search's best-scored point sent it
0.3 m on average.
"""
import math
import os

NAME = "dovik"

# The right leg strikes early (hip forward, knee and ankle as given) and swings back late by `back` times
# those speeds, so that the walk takes over from near its own posture; the left leg's hip and ankle pitch
# hold one speed throughout.
PARAMS = [
    {"name": "hip", "start": 0.9, "step": 0.15, "low": 0.0, "high": 0.99},
    {"name": "knee", "start": 0.3, "step": 0.25, "low": -0.99, "high": 0.99},
    {"name": "ankle", "start": -0.3, "step": 0.2, "low": -0.99, "high": 0.99},
    {"name": "back", "start": 0.8, "step": 0.25, "low": 0.0, "high": 1.5},
    {"name": "stand_hip", "start": -0.1, "step": 0.1, "low": -0.6, "high": 0.6},
    {"name": "stand_ankle", "start": 0.0, "step": 0.1, "low": -0.6, "high": 0.6},
]
TARGET = (0.0, 0.0)
# robot beam (x, y, heading) and ball (x, y); the target lies ahead on the x axis
STARTS = [((-5.5, 0.0, 0.0), (-4.5, 0.0)), ((-5.5, -0.3, 0.0), (-4.5, 0.05)), ((-5.6, 0.25, 10.0), (-4.5, -0.1))]
SECONDS = 14
NAMES = {j: n for j, n in zip(range(2, 24), ["lleg1", "rleg1", "lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4",
                                             "lleg5", "rleg5", "lleg6", "rleg6", "larm1", "rarm1", "larm2",
                                             "rarm2", "larm3", "rarm3", "larm4", "rarm4", "ltoe", "rtoe"])}
HEADER = ("# Type 4's kick out of the walk (Dovik): joint speeds as fractions of the joint speed limit (6.14 rad/s),\n"
          "# early = steps 0-2, late = steps 3-6 after the start. Tuned on the server by tools/nets/dovik_tune.py.\n"
          "# joint,name,early,late\n")


def table(p):
    """{joint: (early, late)} of a candidate."""
    clip = lambda v: max(-0.99, min(0.99, round(v, 3)))
    t = {j: (0.0, 0.0) for j in NAMES}
    for j, v in ((7, p["hip"]), (9, p["knee"]), (11, p["ankle"])):
        t[j] = (clip(v), clip(-p["back"] * v))
    t[6] = (clip(p["stand_hip"]),) * 2
    t[10] = (clip(p["stand_ankle"]),) * 2
    return t


def write(params, directory):
    t = table(params)
    with open(os.path.join(directory, "dovik_kick.csv"), "w") as f:
        f.write(HEADER)
        for j in sorted(t):
            f.write("%d,%s,%g,%g\n" % (j, NAMES[j], t[j][0] + 0.0, t[j][1] + 0.0))


def evaluate(directory, ctx):
    scores, details = [], []
    for k, ((rx, ry, rh), (bx, by)) in enumerate(STARTS):
        runner = ("%s -h 127.0.0.1 -p 3100 -u 1 -r 4 -b %g %g %g --wait-play-on --kick dovik %g %g --seconds %d "
                  "--dovik-table %s" % (ctx.program("runner"), rx, ry, rh, TARGET[0], TARGET[1], SECONDS - 2,
                                        os.path.join(directory, "dovik_kick.csv")))
        res = ctx.run_trial([runner], SECONDS, run_dir=os.path.join(directory, "trial%d" % k), kickoff="Left",
                            extra=["--cmd", "(ball (pos %g %g 0.042))" % (bx, by)],
                            soccer_vars=["NotStandingMaxTime=1000", "BeamNoiseXY=0", "BeamNoiseAngle=0"])
        p = res["players"][0]
        if not p["connected"]:
            raise RuntimeError("runner did not connect: %s" % res["errors"])
        fx, fy = res["ball"]["final_pos"][:2]
        ux, uy = TARGET[0] - bx, TARGET[1] - by
        n = math.hypot(ux, uy)
        along = ((fx - bx) * ux + (fy - by) * uy) / n
        off = abs(((fx - bx) * uy - (fy - by) * ux) / n)
        s = min(along, 3.0) - 0.3 * off - (2.5 if p["falls"] else 0.0)
        scores.append(s)
        details.append({"along": round(along, 2), "off": round(off, 2), "falls": p["falls"]})
    return sum(scores) / len(scores), {"trials": details}
