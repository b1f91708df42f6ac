"""Tuning problem (tools/tune/tune.py) for the get-up from the back, movs/type%d/getup/SuperGetUpBack2.xml: sit up,
then rise from a wide squat.

The searched parameters are slot durations (SITUP_PARAMS picks them, default all seven before the settle) and, with
SITUP_ARMS=1, the arm pitch of the squat (`frog:arm1`). Every candidate changes the landed files of types 0, 2 and 4
alike. Each evaluation runs SITUP_TRIALS trials a type (default 2; beam place and heading varied with the evaluation's
index) through the player's get-up chain (behaviour runner, tip onto the back, `--getup`, in play-on), the first of a
type after the walk's zero pose (`--from-walk`, as in a game), the next straight from the tip, and so on. Cost of a
trial: tools/getup/tune.py's getup_cost (the get-up seconds when the robot was up within 5 s and still up 2 s later;
5-8 when it was up but fell again or late; 10-20 when it never got up). Score: minus the mean cost.

    /usr/bin/python3 tools/tune/tune.py tools/getup/situp.py --evals 40 --jobs 3 --popsize 6

The best numbers go into tools/movs/motions.txt by hand (the SuperGetUpBack2 block); the files are regenerated from
there.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from tune import IDS, read_behaviour, tip_trials, write_behaviour  # noqa: E402

NAME = "situp"
KEY = "movs/type%d/getup/SuperGetUpBack2.xml"
LANDED = os.path.join(SOURCE, "data", KEY)
TYPES = (0, 2, 4)
TRIALS = int(os.environ.get("SITUP_TRIALS", "2"))
LIMIT_S, HOLD_S = 5.0, 2.0

_slots = read_behaviour(LANDED % 0)[1]
_delta = {s[0]: s[1] for s in _slots}
ALL = [{"name": s + ":delta", "start": _delta[s], "step": 0.06, "low": 0.12, "high": 1.0}
       for s in ("flat", "prop", "sit", "up", "spread", "frog", "rise")]
ALL.append({"name": "frog:arm1", "start": [s for s in _slots if s[0] == "frog"][0][3][IDS["larm1"]], "step": 10.0,
            "low": -90.0, "high": 30.0})
_want = os.environ.get("SITUP_PARAMS", ",".join(q["name"] for q in ALL if q["name"].endswith(":delta")) +
                       (",frog:arm1" if os.environ.get("SITUP_ARMS") == "1" else "")).split(",")
PARAMS = [q for q in ALL if q["name"] in _want]


def write(params, directory):
    for t in TYPES:
        head, slots = read_behaviour(LANDED % t)
        out = []
        for name, delta, extra, moves in slots:
            moves = dict(moves)
            if name + ":delta" in params:
                delta = max(1, round(params[name + ":delta"] / 0.02)) * 0.02
            if name + ":arm1" in params:
                moves[IDS["larm1"]] = moves[IDS["rarm1"]] = round(params[name + ":arm1"])
            out.append((name, round(delta, 2), extra, moves))
        write_behaviour(os.path.join(directory, KEY % t), head, out)


def evaluate(directory, ctx):
    return tip_trials(ctx, directory, TYPES, TRIALS, "back", 6, flags=lambda k: "" if k % 2 else " --from-walk",
                      limit=LIMIT_S, hold=HOLD_S)
