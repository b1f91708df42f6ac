"""Tuning problem of the keyframe kicks (tools/tune/tune.py), and a command line for single candidates.

A candidate is a kick block of the motion description (tools/movs/motions.txt) with its timing and foot
placements as parameters; the generator builds only that kick's files (all checks apply) into the candidate
directory, and the behaviour runner kicks a ball placed in front of the standing robot, once per robot type.
Score per trial: 10 for staying up, plus the ball's travel (capped at 15 m) less the direction error / 15 deg.

    /usr/bin/python3 tools/tune/tune.py tools/ballplay/kicktune.py --jobs 3 --evals 120   (KICK=long|long0|long2|pass|zelmo)
    python3 tools/ballplay/kicktune.py try KICK [name=value ...] [--n N] [--types 0,2,4] [--playon]
    python3 tools/ballplay/kicktune.py block KICK [name=value ...]       (the description lines)
    python3 tools/ballplay/kicktune.py write KICK DIR [name=value ...]   (the kick's files, for --data-dir)
    python3 tools/ballplay/kicktune.py apply KICK --best FILE.json --tuned WORDS   (into motions.txt)
"""
import concurrent.futures
import csv
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "movs"))
sys.path.insert(0, HERE)
import kickcompare  # noqa: E402
import motiongen  # noqa: E402
import robot  # noqa: E402

TRIAL = os.environ.get("REALSERVER_TRIAL") or os.path.normpath(
    os.path.join(ROOT, "..", "shared", "realserver", "trial.py"))

# Kick block parameters: timing (s), stance hip height, swing foot relative to the ball (m, deg), torso lean (dlean:
# the strike's lean less the draw-back's), lx: how far ahead the left foot steps back down after the walk-kick steps.
COMMON = [
    {"name": "hz", "start": 0.22, "step": 0.01, "low": 0.2, "high": 0.24},
    {"name": "shift", "start": 0.56, "step": 0.1, "low": 0.3, "high": 1.0},
    {"name": "hold", "start": 0.4, "step": 0.1, "low": 0.02, "high": 0.8},
    {"name": "lift", "start": 0.18, "step": 0.06, "low": 0.08, "high": 0.5},
    {"name": "back", "start": 0.36, "step": 0.06, "low": 0.12, "high": 0.6},
    {"name": "kick", "start": 0.22, "step": 0.04, "low": 0.08, "high": 0.4},
    {"name": "retract", "start": 0.26, "step": 0.06, "low": 0.1, "high": 0.6},
    {"name": "down", "start": 0.36, "step": 0.06, "low": 0.12, "high": 0.6},
    {"name": "bx", "start": -0.24, "step": 0.02, "low": -0.34, "high": -0.14},
    {"name": "bz", "start": 0.09, "step": 0.01, "low": 0.06, "high": 0.14},
    {"name": "bpitch", "start": 5.0, "step": 5.0, "low": -15.0, "high": 35.0},
    {"name": "sx", "start": -0.06, "step": 0.01, "low": -0.12, "high": 0.0},
    {"name": "sz", "start": 0.075, "step": 0.005, "low": 0.055, "high": 0.1},
    {"name": "spitch", "start": 0.0, "step": 5.0, "low": -30.0, "high": 40.0},
    {"name": "cy", "start": 0.003, "step": 0.005, "low": -0.01, "high": 0.025},
    {"name": "sy", "start": 0.01, "step": 0.01, "low": -0.04, "high": 0.04},
    {"name": "syaw", "start": 0.0, "step": 4.0, "low": -20.0, "high": 20.0},
    {"name": "byaw", "start": -8.0, "step": 3.0, "low": -20.0, "high": 0.0},
    {"name": "lean", "start": 0.0, "step": 4.0, "low": -15.0, "high": 15.0},
    {"name": "dlean", "start": 0.0, "step": 5.0, "low": -45.0, "high": 15.0},
    {"name": "lx", "start": 0.0, "step": 0.02, "low": -0.02, "high": 0.1},
    {"name": "twist", "start": 0.0, "step": 4.0, "low": 0.0, "high": 20.0},
    {"name": "bdz", "start": 0.0, "step": 0.01, "low": -0.03, "high": 0.03},
    # scx: the strike's centre of mass that far ahead of the standing sole's centre, so the standing leg carries the
    # body forward through the strike and adds its speed to the foot's
    {"name": "scx", "start": 0.0, "step": 0.01, "low": -0.03, "high": 0.04},
    {"name": "sdz", "start": 0.0, "step": 0.01, "low": -0.04, "high": 0.02},
    {"name": "restep", "start": 0.0, "step": 1.0, "low": 0.0, "high": 1.0},
    {"name": "land", "start": 0.3, "step": 0.06, "low": 0.1, "high": 0.6},
    {"name": "onright", "start": 0.4, "step": 0.06, "low": 0.2, "high": 0.8},
    {"name": "leftup", "start": 0.3, "step": 0.06, "low": 0.14, "high": 0.6},
    {"name": "leftdown", "start": 0.2, "step": 0.06, "low": 0.1, "high": 0.6},
    {"name": "rx", "start": -0.03, "step": 0.01, "low": -0.08, "high": 0.02},
    {"name": "ry", "start": -0.1, "step": 0.01, "low": -0.12, "high": -0.06},
    {"name": "ly", "start": 0.035, "step": 0.01, "low": 0.02, "high": 0.055},
    {"name": "tyaw", "start": 0.0, "step": 2.0, "low": -5.0, "high": 25.0},
    {"name": "rcy", "start": 0.01, "step": 0.005, "low": 0.0, "high": 0.03},
    # kturn: the whole kick turned that far left about the ball (the restep's own turn is at the right hip's limit):
    # the left foot steps down turned out and placed so that, once the torso has turned onto it in the lift, the
    # kick's poses find the ball where they were made for
    {"name": "kturn", "start": 0.0, "step": 2.0, "low": 0.0, "high": 15.0},
    # kdx, kdy: that turned left foot moved this much forward / left (the lift is sensitive to millimetres)
    {"name": "kdx", "start": 0.0, "step": 0.002, "low": -0.01, "high": 0.01},
    {"name": "kdy", "start": 0.0, "step": 0.002, "low": -0.01, "high": 0.01},
    # joint: 1 sets the kicking leg's hip pitch, knee and ankle pitch of the draw-back (jh0, jk0, ja0) and of the strike
    # target (jh1, jk1, ja1) in joint space, over the foot placement: the strike then swings hip and knee together
    {"name": "joint", "start": 0.0, "step": 1.0, "low": 0.0, "high": 1.0},
    {"name": "jh0", "start": 17.0, "step": 6.0, "low": -25.0, "high": 60.0},
    {"name": "jk0", "start": -86.0, "step": 8.0, "low": -130.0, "high": -20.0},
    {"name": "ja0", "start": 58.0, "step": 8.0, "low": -45.0, "high": 75.0},
    {"name": "jh1", "start": 38.0, "step": 8.0, "low": -10.0, "high": 100.0},
    {"name": "jk1", "start": -77.0, "step": 8.0, "low": -130.0, "high": 0.0},
    {"name": "ja1", "start": 13.0, "step": 8.0, "low": -45.0, "high": 75.0},
    # yawp: 1 sets the kicking leg's hip yaw-pitch in the strike target (jy1): its axis is half pitch, so swinging it
    # with hip and knee adds to the foot's forward speed (and turns the foot, which the heading and the foot's
    # side placement make up for)
    {"name": "yawp", "start": 0.0, "step": 1.0, "low": 0.0, "high": 1.0},
    {"name": "jy1", "start": -45.0, "step": 8.0, "low": -90.0, "high": 1.0},
    # stand: 1 sets the standing leg's hip pitch, knee and ankle pitch in the strike target (lh1, lk1, la1; the starts
    # are what type 2's strike solves to). The strike's targets are given at once and a joint leaves its speed limit
    # about 18 degrees before its target: a target farther on keeps it at the limit through the contact
    {"name": "stand", "start": 0.0, "step": 1.0, "low": 0.0, "high": 1.0},
    {"name": "lh1", "start": -5.31, "step": 4.0, "low": -40.0, "high": 40.0},
    {"name": "lk1", "start": -51.98, "step": 4.0, "low": -100.0, "high": 0.0},
    {"name": "la1", "start": 38.11, "step": 4.0, "low": -20.0, "high": 60.0},
    # arms: shoulder pitch of each arm in the draw-back (ab*) and in the strike (as*); their counter-swing
    {"name": "abl", "start": -60.0, "step": 15.0, "low": -120.0, "high": 30.0},
    {"name": "abr", "start": -110.0, "step": 15.0, "low": -120.0, "high": 30.0},
    {"name": "asl", "start": -110.0, "step": 15.0, "low": -120.0, "high": 30.0},
    {"name": "asr", "start": -60.0, "step": 15.0, "low": -120.0, "high": 30.0},
    # the kick's ending, where the walk takes over in a game: ex moves both feet that far forward of the hips in the
    # settle (-lx: under the hips, as the walk stands), rlean the torso's lean in the retract, settle its duration
    {"name": "ex", "start": 0.0, "step": 0.01, "low": -0.04, "high": 0.02},
    {"name": "rlean", "start": 0.0, "step": 3.0, "low": -10.0, "high": 15.0},
    {"name": "settle", "start": 0.4, "step": 0.1, "low": 0.2, "high": 1.0},
    {"name": "ballx", "start": 0.2, "step": 0.01, "low": 0.14, "high": 0.22},
    {"name": "bally", "start": -0.04, "step": 0.01, "low": -0.06, "high": 0.0},
]

KICKS = {
    # key pattern, file options, types, ball (torso frame), behaviour key for the runner
    # the long kick has a block for each of types 0, 2 and 4
    "long": {"keys": "type4/kick/oKick20RightRPF.xml", "types": [4], "ball": (0.2, -0.04),
             "behaviour": "movs/type%d/kick/oKick20RightRPF.xml", "note": "long_right_kick", "extra": "",
             "chain": "slow-long"},
    "long0": {"keys": "type0/kick/oKick20RightRPF.xml", "types": [0], "ball": (0.2, -0.04),
              "behaviour": "movs/type%d/kick/oKick20RightRPF.xml", "note": "long_right_kick", "extra": "",
              "chain": "slow-long"},
    "long2": {"keys": "type2/kick/oKick20RightRPF.xml", "types": [2], "ball": (0.2, -0.04),
              "behaviour": "movs/type%d/kick/oKick20RightRPF.xml", "note": "long_right_kick", "extra": "",
              "chain": "slow-long"},
    "pass": {"keys": "type4/kick/oKick20RightRPF8Ver2.xml", "types": [0, 4], "ball": (0.205, -0.04),
             "behaviour": "movs/type4/kick/oKick20RightRPF8Ver2.xml",
             "note": "distance-tuned_right_kick;_25_optimisation_ids", "extra": "", "chain": "pass-medium"},
    "zelmo": {"keys": "zelmo_10m_kick_type2.xml", "types": [2], "ball": (0.2, -0.04),
              "behaviour": "movs/zelmo_10m_kick_type2.xml", "note": "type_2_10_m_pass", "extra": "",
              "chain": "pass-medium"},
}

KICK = os.environ.get("KICK", "long")
if KICK not in KICKS:
    raise SystemExit("KICK must be one of %s, not %r" % (", ".join(sorted(KICKS)), KICK))
NAME = os.environ.get("KICK_NAME", "kicks-" + KICK)
# KICK_BASE=best.json (a record of tune.py or {"params": ...}) fixes the start; KICK_PARAMS=a,b,... searches only those.
BASE = dict((p["name"], p["start"]) for p in COMMON)
BASE["ballx"], BASE["bally"] = KICKS[KICK]["ball"]
if os.environ.get("KICK_BASE"):
    with open(os.environ["KICK_BASE"]) as _fh:
        BASE.update(json.load(_fh)["params"])
# KICK_STEP_SCALE=F: every searched step times F (a search from a tuned kick takes smaller steps than one from scratch)
try:
    STEP_SCALE = float(os.environ.get("KICK_STEP_SCALE", "1"))
except ValueError:
    raise SystemExit("KICK_STEP_SCALE must be a number")
if not 0 < STEP_SCALE <= 10:
    raise SystemExit("KICK_STEP_SCALE must be above 0 and at most 10")
PARAMS = [dict(p, start=BASE[p["name"]], step=p["step"] * STEP_SCALE) for p in COMMON
          if not os.environ.get("KICK_PARAMS") or p["name"] in os.environ["KICK_PARAMS"].split(",")]
DIR_WEIGHT = float(os.environ.get("KICK_DIR_WEIGHT", "15"))
TRIALS_PER_TYPE = int(os.environ.get("KICK_TRIALS", "1"))
CHAIN = os.environ.get("KICK_EVAL", "chain") == "chain"
# KICK_PLAYON=1: chain trials switch to play on before the approach, so the walk-kick steps take the game's pace
# (0.3 s a step; in the kick-off, our own restart, 0.5 s), whose last lift can swing the right foot into the left shank.
PLAYON = os.environ.get("KICK_PLAYON", "") not in ("", "0")
# KICK_PLACES=N: each evaluation kicks from N seeded placements (kickcompare.py's, seed KICK_SEED), every second one in
# play on, instead of the chain trials from one fixed placement. KICK_EASE=1: a strike lean past the standing hip's stop
# is eased (eased()), not refused.
# KICK_SEED_EVERY=P: the placements' seed advances every P evaluations (a CMA-ES generation ranks its candidates on one
# set of placements; the next generation sees another, so the search does not fit a few placements)
try:
    PLACES = int(os.environ.get("KICK_PLACES", "0"))
    PLACE_SEED = int(os.environ.get("KICK_SEED", "1"))
    SEED_EVERY = int(os.environ.get("KICK_SEED_EVERY", "0"))
except ValueError:
    raise SystemExit("KICK_PLACES, KICK_SEED and KICK_SEED_EVERY must be whole numbers")
if PLACES < 0 or SEED_EVERY < 0:
    raise SystemExit("KICK_PLACES and KICK_SEED_EVERY must not be negative")
EASE = os.environ.get("KICK_EASE", "") not in ("", "0")


def defaults():
    return {p["name"]: p["start"] for p in COMMON}


PREFIX = {"long": "lk", "long0": "lo", "long2": "lt", "pass": "pk", "zelmo": "zk"}


# The stance the walk-kick steps leave (the planner's last footstep is yawed 35 degrees): the robot stands on its
# left foot, under the body's middle and turned out, the right foot in the air behind (runner log, types 0/2/4).
WALK_END_LEFT = "(0.0115,0.0066,0.05,0,0,34.9)"
WALK_END_RIGHT = "(-0.08,-0.03,0.085)"


def block(kick, p, tuned=None):
    """The description lines of one kick with parameters p (poses prefixed so they clash with nothing).
    With restep, the kick starts from the walk-kick's last stance: the right foot lands, the weight goes onto it and
    the left foot steps back parallel, so that no foot turns under load (that turned the body ~30 degrees)."""
    k = KICKS[kick]
    q = PREFIX[kick]
    f = lambda v: ("%.4f" % v).rstrip("0").rstrip(".")
    restep = p["restep"] > 0
    lx = f(p.get("lx", 0.0))
    endx = round(p.get("lx", 0.0) + p.get("ex", 0.0), 4)
    ex = f(endx)
    # tyaw: the right foot turns out under load while the left foot is up, turning the body that much to the left
    rturn = "(%s,%s,0.05,0,0,%s)" % (f(p["rx"]), f(p["ry"]), f(-p["tyaw"]))
    kturn = p.get("kturn", 0.0) if restep else 0.0
    # the left foot until the torso turns onto it: turned about where the approach leaves the ball (about 2 cm
    # short of the nominal one)
    lkick = "%s,%s" % (lx, f(p["ly"]))
    lstep = lkick
    if kturn:
        centre = (p["ballx"] - 0.02, p["bally"], 0.0)
        turned = robot.vadd(centre, robot.mvec(robot.rot_z(math.radians(kturn)),
                                               robot.vsub((p.get("lx", 0.0), p["ly"], 0.0), centre)))
        lstep = "%s,%s" % (f(turned[0] + p.get("kdx", 0.0)), f(turned[1] + p.get("kdy", 0.0)))
    lturned = lambda z: "(%s,%s%s)" % (lstep, z, ",0,0,%s" % f(kturn) if kturn else "")
    rbase = " lfoot=%s rfoot=%s" % (lturned("0.05"), rturn) if restep else ""
    # the kick's own poses stand on the left foot in the frame they were made in; turned, that is not the stance's
    kbase = "%sKick" % q if kturn else "%sShift" % q
    lines = [
        "pose %sStand stand hip=(0,0,%s)%s" % (q, f(p["hz"]), rbase),
        "pose %sShift %sStand balance=left comy=%s" % (q, q, f(p["cy"])),
    ]
    if restep:
        lines += [
            "pose %sWalkEnd stand hip=(0,0,%s) lfoot=%s rfoot=%s" % (q, f(p["hz"]), WALK_END_LEFT, WALK_END_RIGHT),
            "pose %sLand %sWalkEnd rfoot=(%s,%s,0.05) balance=both" % (q, q, f(p["rx"]), f(p["ry"])),
            "pose %sOnRight %sLand balance=right comy=%s" % (q, q, f(p["rcy"])),
            "pose %sLeftUp %sOnRight lfoot=%s rfoot=%s balance=right comy=%s"
            % (q, q, lturned("0.07"), rturn, f(p["rcy"])),
            "pose %sLeftDown %sOnRight lfoot=%s rfoot=%s balance=right comy=%s"
            % (q, q, lturned("0.05"), rturn, f(p["rcy"])),
            "pose %sEnd stand hip=(0,0,%s) lfoot=(%s,%s,0.05)%s" % (q, f(p["hz"]), ex, f(p["ly"]),
                                                                  " rfoot=(%s,-0.055,0.05)" % ex if endx else ""),
        ]
    # twist: the standing foot turned out in the draw-back, so the hip's yaw joint adds to the strike; bdz/sdz: hip
    # height changes, so the standing knee adds to it too
    bextra = "%s%s" % (" hip=(0,0,%s)" % f(p["hz"] + p["bdz"]) if p["bdz"] else "",
                       " lfoot=(%s,%s,0.05,0,0,%s)" % (lx, f(p["ly"]), f(p["twist"])) if p["twist"] else "")
    sextra = " hip=(0,0,%s)" % f(p["hz"] + p["sdz"]) if p["sdz"] else ""
    if p.get("scx", 0.0):
        sextra += " comx=%s" % f(p["scx"])
    if p.get("joint", 0) > 0:
        bextra += " rleg3=%s rleg4=%s rleg5=%s" % (f(p["jh0"]), f(p["jk0"]), f(p["ja0"]))
        sextra += " rleg3=%s rleg4=%s rleg5=%s" % (f(p["jh1"]), f(p["jk1"]), f(p["ja1"]))
        if p.get("yawp", 0) > 0:
            sextra += " rleg1=%s" % f(p["jy1"])
    if p.get("stand", 0) > 0:
        sextra += " lleg3=%s lleg4=%s lleg5=%s" % (f(p["lh1"]), f(p["lk1"]), f(p["la1"]))
    if kturn:
        lines.append("pose %sKick %sShift lfoot=(%s,0.05)" % (q, q, lkick))
    lines += [
        "pose %sLift %s rfoot=(%s,-0.055,0.08) balance=left comy=%s" % (q, kbase, lx, f(p["cy"])),
        "pose %sBack %s rfoot@ball=(%s,%s,%s,%s,0,%s) balance=left comy=%s lean=%s larm1=%s rarm1=%s%s"
        % (q, kbase, f(p["bx"]), f(p["sy"]), f(p["bz"]), f(p["bpitch"]), f(p["byaw"]), f(p["cy"]), f(p["lean"]),
           f(p["abl"]), f(p["abr"]), bextra),
        "pose %sStrike %s rfoot@ball=(%s,%s,%s,%s,0,%s) balance=left comy=%s lean=%s larm1=%s rarm1=%s%s"
        % (q, kbase, f(p["sx"]), f(p["sy"]), f(p["sz"]), f(p["spitch"]), f(p["syaw"]), f(p["cy"]), f(p["lean"] + p["dlean"]),
           f(p["asl"]), f(p["asr"]), sextra),
        "pose %sRetract %s rfoot=(%s,-0.06,0.08) balance=left comy=%s%s"
        % (q, kbase, f(p["lx"] + 0.03), f(p["cy"]), " lean=%s" % f(p["rlean"]) if p.get("rlean", 0) else ""),
        "pose %sDown %s rfoot=(%s,-0.055,0.051) balance=left comy=%s" % (q, kbase, lx, f(p["cy"])),
        "file %s type=ExpediteSlotBehavior2 foot=right ball=(%s,%s) start=%s%s note=%s%s%s"
        % (k["keys"], f(p["ballx"]), f(p["bally"]), q, "WalkEnd" if restep else "Stand", k["note"], k["extra"],
           " tuned=" + tuned if tuned else ""),
    ]
    if restep:
        lines += [
            "  slot land %s %sLand support=both" % (f(p["land"]), q),
            "  slot onright %s %sOnRight support=both" % (f(p["onright"]), q),
            "  slot leftup %s %sLeftUp support=right" % (f(p["leftup"]), q),
            "  slot leftdown %s %sLeftDown support=both" % (f(p["leftdown"]), q),
        ]
    lines += [
        "  slot shift %s %sShift support=both" % (f(p["shift"]), q),
        "  slot hold %s %sShift support=both" % (f(p["hold"]), q),
        "  slot lift %s %sLift support=left" % (f(p["lift"]), q),
        "  slot %s %s %sBack support=left%s" % ("KneeUp" if kick == "pass" else "back", f(p["back"]), q,
                                                 " oangle=1" if kick == "pass" else ""),
        "  slot KICK %s %sStrike support=left%s" % (f(p["kick"]), q, " odelta=0 oangle=13" if kick == "pass" else ""),
        "  slot retract %s %sRetract support=left" % (f(p["retract"]), q),
        "  slot down %s %sDown support=both" % (f(p["down"]), q),
        "  slot settle %s %s%s support=both" % (f(p.get("settle", 0.4)), q, "End" if restep else "Stand"),
    ]
    return "\n".join(lines) + "\n"


def snap(p):
    """Slot durations on whole control cycles."""
    p = dict(p)
    for n in ("land", "onright", "leftup", "leftdown", "shift", "hold", "lift", "back", "kick", "retract", "down",
              "settle"):
        p[n] = max(0.02, round(p[n] / 0.02) * 0.02)
    return p


def replaced(kick, new_block):
    """The description with this kick's file block (and poses of an earlier tuned block) replaced by new_block."""
    k = KICKS[kick]
    q = PREFIX[kick]
    with open(os.path.join(ROOT, "tools", "movs", "motions.txt")) as fh:
        lines = fh.read().split("\n")
    out, skip, at = [], False, None
    for line in lines:
        words = line.split()
        if words and words[0] == "file":
            skip = words[1] == k["keys"]
        elif words and words[0] == "pose" and words[1].startswith(q) and words[1][len(q):len(q) + 1].isupper():
            skip = True
        elif not words or words[0] != "slot":
            skip = False
        if skip and at is None:
            at = len(out)
        if not skip:
            out.append(line)
    if at is None:  # a kick not in the description yet goes at its end, not before a second copy of it
        at = len(out)
    return "\n".join(out[:at]) + "\n" + new_block + "\n".join(out[at:])


def generate(kick, p, directory):
    """Builds and checks only this kick's files, from the description with its block replaced."""
    k = KICKS[kick]
    text = replaced(kick, block(kick, p))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as fh:
        fh.write(text)
        path = fh.name
    try:
        gen = motiongen.Generator()
        gen.read(path, "candidate")
        keys = gen.expand(k["keys"], "candidate")
        for key in keys:
            gen.build_slots(gen.files[key])
            gen.check_slots(gen.files[key])
            dest = os.path.join(directory, "movs", key)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            with open(dest, "wb") as fh:
                fh.write(motiongen.post_process(key, gen.text_of(gen.files[key])).encode("latin-1"))
            if kick == "pass":
                write_approximator(approximator_table(gen, key), os.path.join(directory, "kick_parameters.csv"),
                                   os.path.dirname(dest))
    finally:
        os.unlink(path)


APPROX_HEAD = """# Distance-tuned right-foot kick of robot type 4: the 25 approximator outputs.
# label,joint id (or "duration"),value for the shortest kick,value for the longest kick
# Angles in degrees, duration in seconds. Order: KICK duration, KneeUp joints 2-13, KICK joints 2-13.
# Written by tools/ballplay/kicktune.py from the kick as tuned (tools/movs/motions.txt): longest = its "KneeUp" and
# "KICK" slots; shortest = the same poses with a "KICK" half as long again.
"""
LEG = ["lleg1", "rleg1", "lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4", "lleg5", "rleg5", "lleg6", "rleg6"]


def approximator_table(gen, key):
    """The approximator's table from the generated pass kick: its two tuned slots at every distance, the shortest
    kicks with a slower strike."""
    slots = {s.name: s for s in gen.files[key].slots}
    knee, kick = slots["KneeUp"], slots["KICK"]
    rows = ["KICK duration,duration,%s,%s" % (motiongen.fmt(round(1.5 * kick.delta / 0.02) * 0.02),
                                              motiongen.fmt(kick.delta))]
    for name, s in (("KneeUp", knee), ("KICK", kick)):
        for j in range(2, 14):
            a = motiongen.fmt(s.angles[j])
            rows.append("%s %s,%d,%s,%s" % (name, LEG[j - 2], j, a, a))
    return APPROX_HEAD + "\n".join(rows) + "\n"


def write_approximator(table_text, table_path, out_dir):
    with open(table_path, "w") as fh:
        fh.write(table_text)
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "approximator", "make_kick_approximator.py"),
                    "--table", table_path, "--out", out_dir], check=True)


def eased(kick, p, directory):
    """Generates p; a strike whose lean takes the standing hip past its stop (or the torso past the generator's limit
    on one foot) is eased a degree at a time toward the draw-back's lean (the search's step would otherwise be
    refused). Returns the strike lean change used."""
    p = dict(p)
    while True:
        try:
            generate(kick, p, directory)
            return p["dlean"]
        except motiongen.DescError as exc:
            if not ("slot KICK: lleg3" in str(exc) or "slot KICK: torso" in str(exc)) or p["dlean"] >= 0:
                raise
            p["dlean"] = min(0.0, p["dlean"] + 1.0)


def write(params, directory):
    p = dict(BASE)
    p.update(params)
    if EASE:
        with open(os.path.join(directory, "eased.json"), "w") as fh:
            json.dump({"dlean": eased(KICK, snap(p), directory)}, fh)
    else:
        generate(KICK, snap(p), directory)


def kick_trial(netns, rtype, behaviour, data_dir, ball, run_dir=None, runner=None, seconds=6.0):
    """One kick from the stand pose; returns (upright, distance, direction error deg, details)."""
    runner = runner or os.path.join(ROOT, "build", "runner")
    rx = -3.0
    bx, by = rx + 0.022 + ball[0], ball[1]
    cmd = [sys.executable, TRIAL, "--sync", "--seconds", str(seconds), "--netns", netns, "--kickoff", "Left",
           "--quiet", "--soccer-var", "NotStandingMaxTime=1000", "--soccer-var", "BeamNoiseXY=0",
           "--soccer-var", "BeamNoiseAngle=0", "--at", "0.3", "(ball (pos %.3f %.3f 0.042) (vel 0 0 0))" % (bx, by)]
    with tempfile.TemporaryDirectory(prefix="kick-") as tmp:
        js, tr = os.path.join(tmp, "r.json"), os.path.join(tmp, "t.csv")
        cmd += ["--json", js, "--trace", tr, "--players",
                "%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b %.2f 0 0 --data-dir %s --behaviour %s --seconds 20"
                % (runner, rtype, rx, data_dir, behaviour)]
        if run_dir:
            cmd += ["--keep", "--run-dir", run_dir]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=ROOT)
        with open(js) as fh:
            res = json.load(fh)
        with open(tr) as fh:
            rows = [r for r in csv.DictReader(fh) if r["object"] == "ball"]
    placed = [r for r in rows if float(r["t"]) >= 0.3 and abs(float(r["x"]) - bx) < 0.03]
    if not placed:
        raise RuntimeError("ball never placed")
    b0, b1 = placed[0], rows[-1]
    start = (float(b0["x"]), float(b0["y"]))
    final = (float(b1["x"]), float(b1["y"]))
    dist = math.hypot(final[0] - start[0], final[1] - start[1])
    # aimed straight ahead, along +x
    signed = kickcompare.direction_error(final, start, (start[0] + 1.0, start[1])) or 0.0
    err = abs(signed) if dist > 0.2 else 180.0
    p = res["players"][0]
    return p["falls"] == 0, dist, err, {"falls": p["falls"], "fall_times": p.get("fall_times"),
                                        "dist": round(dist, 2), "err": round(err, 1), "dir": round(signed, 1)}


def chain_trial(netns, rtype, kick_name, data_dir, target=(10.0, 0.0), run_dir=None, runner=None, seconds=16.0,
                playon=False):
    """The runner's approach and kick of a ball at (-5, 0) from 0.6 m behind it; (upright, distance, error, details).
    playon: the approach in play on (the game's pace of the walk-kick steps), not in the kick-off."""
    runner = runner or os.path.join(ROOT, "build", "runner")
    cmd = [sys.executable, TRIAL, "--sync", "--seconds", str(seconds + 2), "--netns", netns, "--kickoff", "Left",
           "--quiet", "--soccer-var", "NotStandingMaxTime=1000",
           "--cmd", "(ball (pos %g %g 0.042) (vel 0 0 0))" % kickcompare.BALL]
    if playon:
        cmd += ["--at", "0.5", "(playMode PlayOn)"]
    with tempfile.TemporaryDirectory(prefix="kick-") as tmp:
        js = os.path.join(tmp, "r.json")
        extra = " --data-dir %s" % data_dir if data_dir else ""
        cmd += ["--json", js, "--players",
                "%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b -5.6 0 0%s --wait-play-on --kick %s %g %g --seconds %g"
                % (runner, rtype, extra, kick_name, target[0], target[1], seconds)]
        if run_dir:
            cmd += ["--keep", "--run-dir", run_dir]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=ROOT)
        with open(js) as fh:
            res = json.load(fh)
    b = res["ball"]
    final = tuple(b["final_pos"][:2])
    dist = math.hypot(final[0] - kickcompare.BALL[0], final[1] - kickcompare.BALL[1])
    signed = kickcompare.direction_error(final, kickcompare.BALL, target) or 0.0
    err = abs(signed) if dist > 0.2 else 180.0
    p = res["players"][0]
    return p["falls"] == 0, dist, err, {"falls": p["falls"], "fall_times": p.get("fall_times"),
                                        "dist": round(dist, 2), "err": round(err, 1), "dir": round(signed, 1)}


def trial_score(up, dist, err):
    return (10.0 if up else 0.0) + 2.0 * min(dist, 15.0) * (1.0 if up else 0.3) - min(err, 90.0) / DIR_WEIGHT


def placement_seed(first, every, index):
    """The placements' seed of evaluation `index`: `first`, advanced every `every` evaluations (0: never)."""
    return first + (index // every if every > 0 else 0)


def seeded_trials(spec, types, places, seed, netns, play_on_after=False):
    """Each type's kick from `places` seeded placements (every second one in play on) with RUNNER[:DATA_DIR] spec:
    (mean score, details)."""
    total, details = 0.0, []
    for t in types:
        for i, place in enumerate(kickcompare.placements(places, seed)):
            r = kickcompare.trial(spec, t, place, netns, i % 2 == 1, play_on_after=play_on_after)
            err = 180.0 if r["dir"] is None else abs(r["dir"])
            total += trial_score(r["up"], r["dist"], err)
            details.append({"type": t, "seed": seed, "place": i, "up": r["up"], "dist": r["dist"], "dir": r["dir"],
                            "vh": r["vh"], "vz": r["vz"]})
    return total / len(details), details


def placed_trials(directory, ctx):
    """One kick of each type from each seeded placement (every second one in play on)."""
    seed = placement_seed(PLACE_SEED, SEED_EVERY, ctx.index)
    return seeded_trials("%s:%s" % (ctx.program("runner"), directory), KICKS[KICK]["types"], PLACES, seed, ctx.netns)


def evaluate(directory, ctx):
    k = KICKS[KICK]
    if PLACES > 0:
        score, details = placed_trials(directory, ctx)
        out = {"trials": details}
        if os.path.exists(os.path.join(directory, "eased.json")):
            with open(os.path.join(directory, "eased.json")) as fh:
                out.update(json.load(fh))
        return score, out
    total, details = 0.0, []
    for t in k["types"]:
        for _ in range(TRIALS_PER_TYPE):
            if CHAIN:
                up, dist, err, d = chain_trial(ctx.netns, t, k["chain"], directory, runner=ctx.program("runner"),
                                               playon=PLAYON)
            else:
                up, dist, err, d = kick_trial(ctx.netns, t, k["behaviour"], directory, k["ball"],
                                              runner=ctx.program("runner"))
            d["type"] = t
            details.append(d)
            total += trial_score(up, dist, err)
    n = len(details)
    return total / n, {"trials": details}


def main(argv):
    if len(argv) < 3 or argv[1] not in ("try", "block", "apply", "write") or argv[2] not in KICKS \
            or (argv[1] == "write" and len(argv) < 4):
        print(__doc__)
        return 2
    kick = argv[2]
    p = defaults()
    p["ballx"], p["bally"] = KICKS[kick]["ball"]
    n, types, ns, chain, tuned, data, playon = 1, KICKS[kick]["types"], "tune-kicks", True, None, None, PLAYON
    args = argv[4:] if argv[1] == "write" else argv[3:]
    jobs = 3
    try:
        while args:
            a = args.pop(0)
            if a == "--n":
                n = int(args.pop(0))
            elif a == "--types":
                types = [int(x) for x in args.pop(0).split(",")]
            elif a == "--stand":
                chain = False
            elif a == "--playon":
                playon = True
            elif a == "--ns":
                ns = args.pop(0)
            elif a == "--jobs":
                jobs = int(args.pop(0))
            elif a == "--params":
                p.update(json.load(open(args.pop(0))))
            elif a == "--best":
                p.update(json.load(open(args.pop(0)))["params"])
            elif a == "--data":
                data = args.pop(0)
            elif a == "--tuned":
                tuned = args.pop(0)
            else:
                name, v = a.split("=", 1)
                if name not in p:
                    raise SystemExit("unknown parameter %s" % name)
                p[name] = float(v)
    except (ValueError, IndexError):
        raise SystemExit("bad or missing value for %s\n%s" % (a, __doc__))
    if n < 1 or jobs < 1:
        raise SystemExit("--n and --jobs must be at least 1")
    p = snap(p)
    if argv[1] == "block":
        print(block(kick, p, tuned), end="")
        return 0
    if argv[1] == "write":
        os.makedirs(argv[3], exist_ok=True)
        dlean = eased(kick, p, argv[3])
        if dlean != p["dlean"]:
            print("strike lean change eased from %g to %g (the standing hip's stop)" % (p["dlean"], dlean))
        return 0
    if argv[1] == "apply":
        text = replaced(kick, block(kick, p, tuned))
        with open(os.path.join(ROOT, "tools", "movs", "motions.txt"), "w") as fh:
            fh.write(text)
        if kick == "pass":
            d = tempfile.mkdtemp(prefix="kickcand-")
            generate(kick, p, d)
            with open(os.path.join(d, "kick_parameters.csv")) as fh:
                write_approximator(fh.read(), os.path.join(ROOT, "tools", "approximator", "kick_parameters.csv"),
                                   os.path.join(ROOT, "data", "movs", "type4", "kick"))
        return 0
    d = data
    if d is None:
        d = tempfile.mkdtemp(prefix="kickcand-")
        generate(kick, p, d)
    work = [(t, i) for t in types for i in range(n)]
    k = KICKS[kick]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        free = ["%s-%d" % (ns, i + 1) for i in range(jobs)]
        import threading
        lock = threading.Lock()

        def one(job):
            with lock:
                net = free.pop()
            try:
                if chain:
                    return job[0], chain_trial(net, job[0], k["chain"], d, playon=playon)
                return job[0], kick_trial(net, job[0], k["behaviour"], d, (p["ballx"], p["bally"]))
            finally:
                with lock:
                    free.append(net)
        res = list(pool.map(one, work))
    for t in types:
        r = [x for (tt, x) in res if tt == t]
        ups = sum(1 for x in r if x[0])
        dists, errs = [x[1] for x in r], [x[2] for x in r]
        print("type %d: upright %d/%d  mean %.2f m  median error %.1f deg  dist %s  dir %s  falls %s" % (
            t, ups, len(r), sum(dists) / len(r), kickcompare.median(errs), [round(v, 2) for v in dists],
            [x[3].get("dir", x[3]["err"]) for x in r], [x[3]["fall_times"] for x in r if x[3]["fall_times"]]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
