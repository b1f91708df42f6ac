"""Tuning problem (tools/tune/tune.py) for the get-up from the back, movs/type%d/getup/SuperGetUpBack2.xml.

The robot cannot push itself up from the back (the shoulders stop 30 degrees behind the torso), so it rolls: legs
lifted and swung to one side, one arm pushing behind then swinging over, then both arms overhead face down. Then it
lies in the stand pose (`rest`), from where the chain's front get-up (GetupFront.xml) stands it up; with BACK_TAIL=1
the face-down get-up's own slots from the push on (taken from each type's front file, or BACK_TAIL_TYPE's) follow
in the same file instead (seldom up right after the roll).

BACK_GOAL=roll scores the roll alone (the file ends face down with the arms overhead; behaviour runner, tip onto the
back, the file run by itself): the earliest time from which the torso lies flat on its front (forward axis pointing
down, `fz` < -0.9, `lz` within 0.3, to the end); otherwise below any success, by how far over it got (at the end and
at best). BACK_GOAL=up (default) scores the whole file through the player's get-up chain (--getup): the get-up
seconds when up within BACK_LIMIT (5) s and still up at the end; 5-8 when up in time but falling again; 10-20 when
not up in time (by the best up-vector z / torso height reached in time). Score: minus the mean cost over BACK_TRIALS
trials a type (beam heading and place varied) for the types in BACK_TYPES. BACK_START names a JSON file of parameter
values to start from (a previous search's best; with BACK_GOAL=up the roll starts from the landed file's numbers);
BACK_PARAMS picks the searched ones ("roll:*,over:delta"). Trials run in play-on (kick-off sent,
the runner waits for it), where the server freezes self-colliding joints as in a game.

    BACK_GOAL=roll BACK_TYPES=0 /usr/bin/python3 tools/tune/tune.py tools/getup/back.py --evals 300 --jobs 3

The best numbers go into tools/movs/motions.txt by hand (poses back*); the files are regenerated from there.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from tune import IDS, flat_face_down_from, getup_cost, read_behaviour, runner_rows, tip_trials  # noqa: E402

GOAL = os.environ.get("BACK_GOAL", "up")
NAME = "back"
TYPES = [int(t) for t in os.environ.get("BACK_TYPES", "0").split(",")]
TRIALS = int(os.environ.get("BACK_TRIALS", "1"))
KEY = "movs/type%d/getup/SuperGetUpBack2.xml"
FRONT = os.path.join(SOURCE, "data", "movs", "type%d", "getup", "GetupFront.xml")
LIMIT_S, HOLD_S = float(os.environ.get("BACK_LIMIT", "5")), 2.0
TAIL_IN_FILE = os.environ.get("BACK_TAIL") == "1"
# BACK_SWEEP=1: after the roll the front file's arm sweep (open, turn, over: arms out along the ground, turned, in
# overhead) instead of holding them overhead; the push then works far more often.
SWEEP = os.environ.get("BACK_SWEEP") == "1"
ROLL_S = 3.0
# The front file's slots from the chest push on (the ones before only bring the arms overhead).
TAIL = ("push", "up", "frog", "squat", "catch", "rise")

JOINTS = ["lleg1", "rleg1", "lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4", "lleg5", "rleg5", "lleg6",
          "rleg6", "larm1", "rarm1", "larm2", "rarm2", "larm3", "rarm3", "larm4", "rarm4"]
RANGE = {"lleg1": (-90, 1), "rleg1": (-90, 1), "lleg2": (-25, 45), "rleg2": (-45, 25), "lleg3": (-25, 100),
         "rleg3": (-25, 100), "lleg4": (-130, 1), "rleg4": (-130, 1), "larm1": (-120, 120), "rarm1": (-120, 120),
         "larm2": (-1, 95), "rarm2": (-95, 1), "larm4": (-90, 1), "rarm4": (-1, 90)}
# Hand design (legs up, then the right leg splays out while the left hip rolls after it, right arm pushing): it
# tipped 44 degrees before falling back.
START = {
    "lift": (0.3, {"lleg3": 90, "rleg3": 90, "larm1": 110, "rarm1": -120}),
    "swing": (0.3, {"lleg3": 60, "rleg3": 60, "rleg1": -90, "lleg2": -25, "larm1": 110, "rarm1": -120}),
    "roll": (0.4, {"larm1": 110, "rarm1": 90, "rleg1": -90, "lleg2": -25}),
}
# Face down, arms overhead along the ground, legs straight: where the front file's push starts.
OVER = ("over", 0.6, {"larm1": 90, "rarm1": 90})
# Lying in the stand pose, as the chain's zero pose leaves a robot before its front get-up.
REST = ("rest", 0.4, {"lleg3": 18.98, "rleg3": 18.98, "lleg4": -57.58, "rleg4": -57.58, "lleg5": 38.6, "rleg5": 38.6,
                      "larm1": -90, "rarm1": -90, "larm2": 8, "rarm2": -8, "larm4": -20, "rarm4": 20})

TAIL_TYPE = int(os.environ.get("BACK_TAIL_TYPE", "0"))
_inv = {v: k for k, v in IDS.items()}
TAIL_START = [(s[0], s[1], {_inv[j]: a for j, a in s[3].items()}) for s in read_behaviour(FRONT % TAIL_TYPE)[1]
              if s[0] in TAIL]
TAIL_JOINTS = {"arm1": (-120.0, 120.0, 8.0), "leg3": (-25.0, 100.0, 3.0), "leg4": (-130.0, 0.0, 3.0),
               "leg5": (-45.0, 75.0, 3.0)}

ALL = []
for _slot, (_delta, _pose) in START.items():
    ALL.append({"name": _slot + ":delta", "start": _delta, "step": 0.05, "low": 0.1, "high": 0.8})
    for _j, (_lo, _hi) in RANGE.items():
        ALL.append({"name": _slot + ":" + _j, "start": float(_pose.get(_j, -90 if _j in ("larm1", "rarm1") else 0)),
                    "step": 15.0, "low": _lo, "high": _hi})
ALL.append({"name": "over:delta", "start": 0.2 if SWEEP else OVER[1], "step": 0.04, "low": 0.1, "high": 1.6})
for _slot in ("open", "turn"):
    ALL.append({"name": _slot + ":delta", "start": 0.4, "step": 0.04, "low": 0.1, "high": 1.0})
for _slot, _delta, _pose in TAIL_START:
    ALL.append({"name": _slot + ":delta", "start": _delta, "step": 0.04, "low": 0.1, "high": 1.2})
    if _slot == "rise":  # ends in the stand pose
        continue
    for _j, (_lo, _hi, _step) in TAIL_JOINTS.items():
        ALL.append({"name": "%s:%s" % (_slot, _j), "start": float(_pose["l" + _j]), "step": _step, "low": _lo,
                    "high": _hi})
# Searches of what follows the roll (BACK_GOAL=up) start from the landed roll, not the hand design above (which never
# reaches the front).
LANDED = os.path.join(SOURCE, "data", "movs", "type0", "getup", "SuperGetUpBack2.xml")
_given = {}
if GOAL != "roll" and os.path.exists(LANDED):
    for _s in read_behaviour(LANDED)[1]:
        if _s[0] in START:
            _given[_s[0] + ":delta"] = _s[1]
            _given.update({"%s:%s" % (_s[0], _inv[j]): a for j, a in _s[3].items()})
if os.environ.get("BACK_START"):
    with open(os.environ["BACK_START"]) as _f:
        _given.update(json.load(_f))
if _given:
    for _q in ALL:
        _q["start"] = float(_given.get(_q["name"], _q["start"]))
# BACK_PARAMS: comma-separated names or "slot:*" ("*:*" all); default: the roll for BACK_GOAL=roll, the rest for up.
_want = os.environ.get("BACK_PARAMS", ",".join(s + ":*" for s in START) if GOAL == "roll" else
                       "over:delta," + ",".join(s + ":*" for s in TAIL) if TAIL_IN_FILE else "over:delta").split(",")
if SWEEP and "BACK_PARAMS" not in os.environ:
    _want = ["open:delta", "turn:delta", "over:delta", "push:delta", "up:arm1", "squat:arm1", "squat:delta",
             "catch:arm1", "catch:delta", "rise:delta"]
PARAMS = [q for q in ALL if any(w == q["name"] or (w.endswith(":*") and w[:-2] in ("*", q["name"].split(":")[0]))
                                for w in _want)]
FIXED = {q["name"]: q["start"] for q in ALL}


def roll_slots(params, robot_type=0):
    out = []
    for slot in START:
        pose = {j: round(params[slot + ":" + j]) for j in RANGE}
        out.append((slot, round(params[slot + ":delta"] / 0.02) * 0.02, pose))
    if SWEEP:
        front = read_behaviour(FRONT % robot_type)[1]
        for s in front:
            if s[0] in ("open", "turn", "over"):
                out.append((s[0], max(1, round(params[s[0] + ":delta"] / 0.02)) * 0.02,
                            {_inv[j]: a for j, a in s[3].items()}))
    else:
        out.append((OVER[0], round(params["over:delta"] / 0.02) * 0.02, OVER[2]))
    return out


def tail_slots(params, robot_type):
    """The front file's slots from the push on (BACK_TAIL_TYPE's file for every type if given, else the type's
    own), with the searched values among params."""
    own = _inv
    tail = [(s[0], s[1], {own[j]: a for j, a in s[3].items()})
            for s in read_behaviour(FRONT % int(os.environ.get("BACK_TAIL_TYPE", robot_type)))[1] if s[0] in TAIL]
    out = []
    for slot, delta, pose in tail:
        for j in TAIL_JOINTS:
            if slot + ":" + j in params:
                pose["l" + j] = pose["r" + j] = round(params[slot + ":" + j])
        if slot + ":delta" in params:
            delta = max(1, round(params[slot + ":delta"] / 0.02)) * 0.02
        out.append((slot, delta, pose))
    return out


def write_file(path, slots):
    text = ['<?xml version="1.0" encoding="ISO-8859-1"?>\n<!DOCTYPE behavior [\n']
    text += ['<!ENTITY %s "%d">\n' % (j, i + 2) for i, j in enumerate(JOINTS)]
    text.append(']>\n<behavior name="SuperGetUpBack2" type="SlotBehavior">\n')
    for name, delta, pose in slots:
        text.append('  <slot name="%s" delta="%g">\n' % (name, delta))
        text += ['    <move id="&%s;" angle="%g"/>\n' % (j, pose.get(j, -90 if j in ("larm1", "rarm1") and name in START
                                                            else 0)) for j in JOINTS]
        text.append('  </slot>\n')
    text.append('</behavior>\n')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("".join(text))


def write(params, directory):
    full = dict(FIXED, **params)
    for t in TYPES:
        tail = [] if GOAL != "up" else tail_slots(params, t) if TAIL_IN_FILE else [REST]
        write_file(os.path.join(directory, KEY % t), roll_slots(full, t) + tail)


def roll_cost(rows):
    """Seconds until flat face down for good; 3-5 below that by how far over it got."""
    if not rows:
        raise RuntimeError("the runner never ran the roll")
    flat = flat_face_down_from(rows)
    if flat is not None and flat <= ROLL_S - 0.3:
        return flat, {"flat_at": flat}
    over = [math.degrees(math.acos(max(-1.0, min(1.0, fz)))) / 180.0 for _, fz, _ in rows]
    return ROLL_S + 2.0 - over[-1] - max(over), {"flat_at": None, "fz_end": rows[-1][1], "best": max(over)}


def evaluate(directory, ctx):
    if GOAL == "roll":
        return tip_trials(ctx, directory, TYPES, TRIALS, "back", 6, what="--behaviour %s" % KEY, run_s=ROLL_S,
                          cost_of=lambda result, trace, log: roll_cost(runner_rows(log)))
    return tip_trials(ctx, directory, TYPES, TRIALS, "back", 6, limit=LIMIT_S, hold=HOLD_S,
                      cost_of=lambda result, trace, log: getup_cost(result, trace, log, 6, LIMIT_S, late_is_down=True))
