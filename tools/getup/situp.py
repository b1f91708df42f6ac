"""Tuning problem (tools/tune/tune.py) for the get-up from the back, movs/type%d/getup/SuperGetUpBack2.xml: sit up,
then rise from a wide squat.

The searched parameters are slot durations (SITUP_PARAMS picks them, default all seven before the settle) and, with
SITUP_ARMS=1, the arm pitch of the squat (`frog:arm1`). Every candidate changes the landed files of types 0, 2 and 4
alike. Each evaluation runs SITUP_TRIALS trials a type (default 2; beam place and heading varied with the evaluation's
index) through the player's get-up chain (behaviour runner, tip onto the back, `--getup`, in play-on), the first of a
type after the walk's zero pose (`--from-walk`, as in a game), the next straight from the tip, and so on. Cost of a
trial: the harness's get-up seconds when the robot was up within 5 s and still up 2 s later; 5-8 when it was up in
time but fell again (the less it stood after, the worse); 10-20 when it was not up in time (by the best up-vector z
and torso height reached). Score: minus the mean cost.

    /usr/bin/python3 tools/tune/tune.py tools/getup/situp.py --evals 40 --jobs 3 --popsize 6

The best numbers go into tools/movs/motions.txt by hand (the SuperGetUpBack2 block); the files are regenerated from
there.
"""
import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from tune import IDS, read_behaviour, runner_summary, write_behaviour  # noqa: E402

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


def trial_cost(result, trace, log):
    robots = [r for k, r in result.get("robots", {}).items() if k != "ball"]
    if not robots or runner_summary(log).get("lying_posture") != "6":
        return None, "not_on_back"
    r = robots[0]
    ups = r.get("getup_seconds") or []
    if ups and ups[0] <= LIMIT_S and r.get("falls") == 1 and r.get("upright_at_end"):
        return ups[0], "up"
    rows = []
    if os.path.exists(trace):
        with open(trace) as f:
            rows = [(float(w["t"]), float(w["z"]), float(w["up_z"])) for w in csv.DictReader(f)
                    if w["object"] != "ball" and w["up_z"]]
    fall = r["fall_times"][0] if r.get("fall_times") else 0.0
    if ups and ups[0] <= LIMIT_S:
        t_up = fall + ups[0]
        after = [w for w in rows if w[0] >= t_up]
        standing = sum(1 for w in after if w[2] >= 0.6 and w[1] >= 0.25) / max(1, len(after))
        return 5.0 + 3.0 * (1.0 - standing), "fell_again"
    best = max([min(w[2] / 0.6, w[1] / 0.25, 1.0) for w in rows if fall + 0.5 <= w[0] <= fall + LIMIT_S] or [0.0])
    return 10.0 + 10.0 * (1.0 - best), "down" if not ups else "late"


def evaluate(directory, ctx):
    costs, details = [], {}
    for t in TYPES:
        for k in range(TRIALS):
            heading = (ctx.index * 97 + k * 137 + t * 50) % 360 - 180
            x, y = -3.0 - (k % 3), 1.5 * ((ctx.index + k) % 3 - 1)
            log = os.path.join(directory, "runner-%d-%d.log" % (t, k))
            trace = os.path.join(directory, "trace-%d-%d.csv" % (t, k))
            run_s = LIMIT_S + HOLD_S + 1.0
            cmd = ("%s -h 127.0.0.1 -u 1 -r %d -b %g %g %d --wait-play-on --tip back --getup%s --seconds %g "
                   "--data-dir %s --log %s") % (ctx.program("runner"), t, x, y, heading,
                                                " --from-walk" if k % 2 == 0 else "", run_s, directory, log)
            result = ctx.run_trial([cmd], run_s + 4.0, run_dir=os.path.join(directory, "t%d-%d" % (t, k)),
                                   kickoff="Left", soccer_vars=["NotStandingMaxTime=1000"], extra=["--trace", trace])
            cost, why = trial_cost(result, trace, log)
            details["%d-%d" % (t, k)] = [cost, why]
            if cost is not None:
                costs.append(cost)
    if not costs:
        raise RuntimeError("no trial left the robot lying on its back")
    return -sum(costs) / len(costs), details
