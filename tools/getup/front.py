"""Tuning problem (tools/tune/tune.py) for the face-down get-up, movs/type%d/getup/GetupFront.xml.

Searches slot durations and the arm and leg pitches of the ground slots (push, up, frog, squat, catch) and of the
rise of one start file (GETFRONT_START: its robot type, GETFRONT_START_DIR: the directory holding movs/, default
data/), written for every robot type in GETFRONT_TYPES; GETFRONT_PARAMS picks the parameters ("catch:*,rise:delta";
default all). A rise that ends off the stand pose gets a settle slot into it. A candidate is scored by the behaviour
runner in play-on: tipped onto its front, the player's own get-up chain (zero pose first where the chain plays it;
with GETFRONT_FROM_WALK=1 always, as after a fall from the walk), GETFRONT_TRIALS trials a type with varied beam
heading and place. Cost of a trial: the get-up seconds when up within
5 s and still up at the end; 5-8 when up late or falling again (by the share of the rest of the run it stood); 10-20
when never up (by the best up-vector z / torso height it reached). Score: minus the mean cost.

    GETFRONT_START=4 GETFRONT_TYPES=4 GETFRONT_TRIALS=3 GETFRONT_PARAMS="squat:arm1,catch:*,rise:delta" \
        /usr/bin/python3 tools/tune/tune.py tools/getup/front.py --evals 72 --jobs 3 --workdir build/tune/front4

The whole sequence sits on a narrow ridge: perturbing every parameter at once by a step rarely stands up, so search
few parameters around a start that already does. The best numbers go into tools/movs/motions.txt by hand; the files
are regenerated from there.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from tune import IDS, MIRRORED, read_behaviour, tip_trials, write_behaviour  # noqa: E402  tools/getup/tune.py

NAME = os.environ.get("GETFRONT_NAME", "getfront")
START_TYPE = int(os.environ.get("GETFRONT_START", "0"))
TYPES = [int(t) for t in os.environ.get("GETFRONT_TYPES", "0").split(",")]
TRIALS = int(os.environ.get("GETFRONT_TRIALS", "2"))
FROM_WALK = os.environ.get("GETFRONT_FROM_WALK") == "1"
START_DIR = os.environ.get("GETFRONT_START_DIR", os.path.join(SOURCE, "data"))
KEY = "movs/type%d/getup/GetupFront.xml"
LIMIT_S, HOLD_S = 5.0, 2.0
GROUND = ("push", "up", "frog", "squat", "catch")
JOINTS = ("arm1", "leg3", "leg4", "leg5")

HEAD, SLOTS = read_behaviour(os.path.join(START_DIR, KEY % START_TYPE))
BOUNDS = {"arm1": (-120.0, 120.0), "leg3": (-25.0, 100.0), "leg4": (-130.0, 0.0), "leg5": (-45.0, 75.0)}


def joint_param(slot, joint, moves):
    """A slot's left/right joint pair as a search parameter, starting from the slot's value."""
    return {"name": "%s:%s" % (slot, joint), "start": moves[IDS["l" + joint]],
            "step": 15.0 if slot == "rise" and joint == "arm1" else 8.0 if joint == "arm1" else 3.0,
            "low": BOUNDS[joint][0], "high": BOUNDS[joint][1]}


def selected(params, variable):
    """The parameters the environment variable names (comma-separated names or "slot:*"); default all of them."""
    want = os.environ.get(variable, "*:*").split(",")
    return [q for q in params if any(w == q["name"] or (w.endswith(":*") and (w[:-2] in ("*", q["name"].split(":")[0])))
                                     for w in want)]

ALL = []
for _name, _delta, _extra, _moves in SLOTS:
    ALL.append({"name": "%s:delta" % _name, "start": _delta, "step": 0.04, "low": 0.1, "high": 1.2})
    if _name == "open":  # how far the shoulders' pitch turns while the arms roll out
        ALL.append(joint_param(_name, "arm1", _moves))
    if _name in GROUND or _name == "rise":
        for _j in JOINTS:
            if _name == "rise" and _j == "leg4":
                continue
            ALL.append(joint_param(_name, _j, _moves))
PARAMS = selected(ALL, "GETFRONT_PARAMS")
RISE = {q["name"]: q["start"] for q in ALL if q["name"].startswith("rise:")}


def candidate(params, start=None):
    """Slots of the start file (or of the given start slots) with the given values; a rise that ends off the
    stand pose (arms or lean) is followed by a settle slot into the start's last pose."""
    slots = [[s[0], s[1], s[2], dict(s[3])] for s in (SLOTS if start is None else start)]
    stand = dict(slots[-1][3])
    byname = {s[0]: s for s in slots}
    for name, value in params.items():
        slot, what = name.split(":")
        s = byname[slot]
        if what == "delta":
            s[1] = max(1, round(value / 0.02)) * 0.02
            continue
        v = round(value, 2) if slot == "rise" else round(value)
        s[3][IDS["l" + what]] = v
        s[3][IDS["r" + what]] = -v if MIRRORED[what] else v
    if slots[-1][3] != stand:
        slots.append(["settle", 0.3, "", stand])
    return slots


def write(params, directory):
    slots = candidate(params)
    for t in TYPES:
        # Type 4's first slot waits for the body to face down (its file's precondition); the others have none.
        typed = [[s[0], s[1], "", s[3]] for s in slots]
        if t == 4:
            typed[0][2] = ' incl_front:gt="45"'
        write_behaviour(os.path.join(directory, KEY % t), HEAD, typed)


def evaluate(directory, ctx):
    return tip_trials(ctx, directory, TYPES, TRIALS, "front", 7, flags=lambda k: " --from-walk" if FROM_WALK else "",
                      limit=LIMIT_S, hold=HOLD_S)
