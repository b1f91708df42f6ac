"""Tuning problem (tools/tune/tune.py) for the side get-up, movs/getup/GetUpSideLeft.xml and its mirror: the roll
onto the front followed, in the same file, by the face-down get-up's push, fold and rise.

Searches the durations and the arm and leg pitches of the slots after the roll (GETSIDE_PARAMS picks them, e.g.
"push:delta,squat:*,catch:*"; default all), starting from the generated file in GETSIDE_START_DIR (default data/;
any file whose first two slots are the roll, `swing` and `roll`).
A candidate is scored by the behaviour runner: tipped onto its left or right side (alternating), the player's own
get-up chain, GETSIDE_TRIALS trials for each robot type in GETSIDE_TYPES with varied beam heading and place, costed
as tools/getup/front.py does (get-up seconds when up within 5 s and still up; more when late, falling again or never
up). Score: minus the mean cost. Trials run in play-on (kick-off sent,
the runner waits for it), where the server freezes self-colliding joints as in a game.

    GETSIDE_TYPES=0,2,4 GETSIDE_TRIALS=1 GETSIDE_PARAMS="push:delta,squat:arm1,catch:*,rise:delta" \\
        /usr/bin/python3 tools/tune/tune.py tools/getup/side.py --evals 48 --jobs 3 --popsize 6 --workdir build/tune/side

The best numbers go into tools/movs/motions.txt by hand; the files are regenerated from there.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from tune import IDS, MIRRORED, read_behaviour, write_behaviour  # noqa: E402  tools/getup/tune.py
import front  # noqa: E402
from front import trial_cost, JOINTS, LIMIT_S, HOLD_S  # noqa: E402

NAME = os.environ.get("GETSIDE_NAME", "getside")
TYPES = [int(t) for t in os.environ.get("GETSIDE_TYPES", "0").split(",")]
TRIALS = int(os.environ.get("GETSIDE_TRIALS", "2"))
START_DIR = os.environ.get("GETSIDE_START_DIR", os.path.join(SOURCE, "data"))
LEFT, RIGHT = "movs/getup/GetUpSideLeft.xml", "movs/getup/GetUpSideRight.xml"
ROLL = ("swing", "roll")
TAIL = ("push", "up", "frog", "squat", "catch", "rise")

HEAD, SLOTS = read_behaviour(os.path.join(START_DIR, LEFT))
RHEAD = HEAD.replace('name="GetUpSideLeft"', 'name="GetUpSideRight"')
ALL = []
for _name, _delta, _extra, _moves in SLOTS:
    if _name in ROLL:
        continue
    ALL.append({"name": "%s:delta" % _name, "start": _delta, "step": 0.04, "low": 0.1, "high": 1.2})
    if _name in TAIL:
        for _j in JOINTS:
            if _name == "rise" and _j == "leg4":
                continue
            ALL.append(front.joint_param(_name, _j, _moves))
PARAMS = front.selected(ALL, "GETSIDE_PARAMS")


def candidate(params):
    return front.candidate(params, SLOTS)


def mirrored(moves):
    """The left/right mirror image of a slot's moves (ids of a left joint are even, its right twin the next)."""
    out = {}
    inv = {v: k for k, v in IDS.items()}
    for j, a in moves.items():
        name = inv[j]
        twin = IDS[("r" if name[0] == "l" else "l") + name[1:]]
        out[twin] = -a if MIRRORED[name[1:]] else a
    return out


def write(params, directory):
    slots = candidate(params)
    write_behaviour(os.path.join(directory, LEFT), HEAD, slots)
    write_behaviour(os.path.join(directory, RIGHT), RHEAD, [[s[0], s[1], s[2], mirrored(s[3])] for s in slots])


def evaluate(directory, ctx):
    costs, details = [], {}
    run_s = LIMIT_S + HOLD_S + 1.0
    for t in TYPES:
        for k in range(TRIALS):
            side = ("left", "right")[(ctx.index + k + t) % 2]
            heading = (ctx.index * 97 + k * 137 + t * 50) % 360 - 180
            x, y = -3.0 - (k % 3), 1.5 * ((ctx.index + k) % 3 - 1)
            run_dir = os.path.join(directory, "t%d-%d" % (t, k))
            log = os.path.join(directory, "runner-%d-%d.log" % (t, k))
            trace = os.path.join(directory, "trace-%d-%d.csv" % (t, k))
            cmd = ("%s -h 127.0.0.1 -u 1 -r %d -b %g %g %d --wait-play-on --tip %s --getup --seconds %g --data-dir %s "
                   "--log %s") % (
                ctx.program("runner"), t, x, y, heading, side, run_s, directory, log)
            result = ctx.run_trial([cmd], run_s + 4.0, run_dir=run_dir, kickoff="Left",
                                   soccer_vars=["NotStandingMaxTime=1000"],
                                   extra=["--trace", trace])
            cost, why = trial_cost(result, trace, log, lying=8 if side == "left" else 9)
            details["%d-%d-%s" % (t, k, side)] = [cost, why]
            if cost is not None:
                costs.append(cost)
    if not costs:
        raise RuntimeError("no trial left the robot lying on its side: %s" % json.dumps(details))
    return -sum(costs) / len(costs), details
