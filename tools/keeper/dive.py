"""The keeper's dive to its left (movs/goalie/FallToLeft2.xml; FallToRight2 is its mirror) against rolling balls.

Each trial beams one behaviour runner to the keeper's spot (-14.3, 0) facing the field and starts the dive when
the play mode turns PlayOn; in the same trainer message a ball is set rolling straight along x at a height of
0.042 at the keeper's left, so that it reaches the keeper's line a fixed lead time after the dive starts.
A ball that ends outside the goal is kept out. With --getups N it also plays the dive N times as the runner's left
tip followed by the player's get-up chain (as the keeper does once a dive ends lying) and reports how the robot lay
(a dive that leaves it propped, not lying, ends that trial as tip_not_lying) and how soon it was up again.
Also a problem module of the tuning driver (tools/tune/tune.py):
the score is the balls kept out plus small terms for how far left and how low the torso was when each ball
arrived.

    python3 tools/keeper/dive.py [--data-dir DIR | --params JSON] [--type 0] [--reps 2] [--getups 4] [--jobs 2]
    /usr/bin/python3 tools/tune/tune.py tools/keeper/dive.py --evals 150 --jobs 2    # tune
    KEEPER_DIVE_BLOCK=1 /usr/bin/python3 tools/tune/tune.py tools/keeper/dive.py --evals 66 --jobs 3 --popsize 9
                                                          # the side block GoalieHockeyLeft, the same dive
    KEEPER_DIVE_REACH=1 /usr/bin/python3 tools/tune/tune.py tools/keeper/dive.py --evals 200 --jobs 2 --popsize 10
                                                          # no ball: how far out and how low the torso is soon

KEEPER_DIVE_REACH=1 scores the dive alone from standing, without a ball (one trial, the trace every 0.02 s): at 0.45,
0.55 and 0.65 s after its start the torso's sideways distance less 0.6 times its height above 0.13 m, plus half its
sideways distance at the end. The game's shots reach the keeper's line about 0.55-0.8 s after it starts to dive, and
whether a single ball is kept is too chancy a score for a short search.

Needs root (network namespaces), like trial.py.
"""
import argparse
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "tune"))
import harness  # noqa: E402  tools/tune/harness.py
TRIAL = os.environ.get("REALSERVER_TRIAL") or os.path.normpath(os.path.join(ROOT, "..", "shared", "realserver",
                                                                             "trial.py"))
NAME = "keeper"
KEY = "movs/goalie/FallToLeft2.xml"
KIND = "SlotBehavior"
# KEEPER_DIVE_BLOCK=1: the side block (the same dive for balls 0.2-0.35 m out, some arriving sooner), whose
# slots are sine-corrected
BLOCK = os.environ.get("KEEPER_DIVE_BLOCK") == "1"
REACH = os.environ.get("KEEPER_DIVE_REACH") == "1"
REACH_TIMES = (0.45, 0.55, 0.65)
REACH_LOW = 0.13  # m of torso height: lying on the side or back
if BLOCK:
    KEY = "movs/goalie/GoalieHockeyLeft.xml"
    KIND = "ExpediteSlotBehavior2"
KEEPER_X = -14.3
GOAL_X = -15.0
GOAL_HALF_WIDTH = 1.05
# (ball y at the keeper, start distance ahead of the keeper, speed): the lead from the dive's start to the
# ball at the keeper's line is about 0.5 s for (4.5, 15) and 0.7 s for (8, 22), arriving at 6-7 m/s.
SHOTS = [(0.45, 4.5, 15.0), (0.7, 4.5, 15.0), (0.45, 8.0, 22.0), (0.7, 8.0, 22.0)]
if BLOCK:
    # (4.0, 15) is about 0.42 s
    SHOTS = [(0.25, 4.0, 15.0), (0.35, 4.0, 15.0), (0.2, 4.5, 15.0), (0.3, 4.5, 15.0)]
SECONDS = 4.0
GETUP_SECONDS = 8.0
LIE_TIMEOUT = 3.0
TYPE = int(os.environ.get("KEEPER_DIVE_TYPE", "0"))

NAMES = ["lleg1", "rleg1", "lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4", "lleg5", "rleg5", "lleg6", "rleg6",
         "larm1", "rarm1", "larm2", "rarm2", "larm3", "rarm3", "larm4", "rarm4"]
RANGES = {"lleg1": (-90, 1), "rleg1": (-90, 1), "lleg2": (-25, 45), "rleg2": (-45, 25), "lleg3": (-25, 100),
          "rleg3": (-25, 100), "lleg4": (-130, 1), "rleg4": (-130, 1), "lleg5": (-45, 75), "rleg5": (-45, 75),
          "lleg6": (-45, 25), "rleg6": (-25, 45), "larm1": (-120, 120), "rarm1": (-120, 120), "larm2": (-1, 95),
          "rarm2": (-95, 1), "larm3": (-120, 120), "rarm3": (-120, 120), "larm4": (-90, 1), "rarm4": (-1, 90)}

# The dive: "push" tips the body over the right foot, "dive" stretches it along the ground, "hold" keeps it.
BASE = {n: 0.0 for n in NAMES}
BASE.update({"larm4": -5, "rarm4": 5})
PARAMS = [
    {"name": "push_delta", "start": 0.11, "step": 0.04, "low": 0.06, "high": 0.3},
    {"name": "push_lleg2", "start": 33, "step": 10, "low": -25, "high": 45},
    {"name": "push_rleg2", "start": -4, "step": 15, "low": -45, "high": 25},
    {"name": "push_lleg3", "start": 65, "step": 15, "low": -25, "high": 100},
    {"name": "push_rleg3", "start": 18, "step": 15, "low": -25, "high": 100},
    {"name": "push_lleg4", "start": -101, "step": 20, "low": -130, "high": 0},
    {"name": "push_rleg4", "start": -31, "step": 20, "low": -130, "high": 0},
    {"name": "push_lleg6", "start": 25, "step": 10, "low": -45, "high": 25},
    {"name": "push_rleg6", "start": 41, "step": 10, "low": -25, "high": 45},
    {"name": "push_arm1", "start": 120, "step": 30, "low": -120, "high": 120},
    {"name": "push_larm2", "start": 58, "step": 20, "low": 0, "high": 95},
    {"name": "push_rarm2", "start": -16, "step": 20, "low": -95, "high": 0},
    {"name": "dive_delta", "start": 0.23, "step": 0.06, "low": 0.06, "high": 0.5},
    {"name": "dive_lleg2", "start": 45, "step": 10, "low": -25, "high": 45},
    {"name": "dive_rleg2", "start": 21, "step": 15, "low": -45, "high": 25},
    {"name": "dive_lleg3", "start": 99, "step": 20, "low": -25, "high": 100},
    {"name": "dive_lleg4", "start": -66, "step": 20, "low": -130, "high": 0},
    {"name": "dive_rleg4", "start": 0, "step": 20, "low": -130, "high": 0},
    {"name": "dive_lleg6", "start": 18, "step": 10, "low": -45, "high": 25},
    {"name": "dive_rleg6", "start": 39, "step": 10, "low": -25, "high": 45},
    {"name": "dive_arm1", "start": 120, "step": 30, "low": -120, "high": 120},
    {"name": "dive_larm2", "start": 10, "step": 20, "low": 0, "high": 95},
]
HOLD = 0.4


def clamp(name, v):
    lo, hi = RANGES[name]
    return max(lo, min(hi, v))


def slots(params):
    """[(name, delta, {joint: angle})] of the candidate."""
    push = dict(BASE)
    for n in ("lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4", "lleg6", "rleg6", "larm2", "rarm2"):
        push[n] = params["push_" + n]
    push["larm1"] = push["rarm1"] = params["push_arm1"]
    dive = dict(push)
    for n in ("lleg2", "rleg2", "lleg3", "lleg4", "rleg4", "lleg6", "rleg6", "larm2"):
        dive[n] = params["dive_" + n]
    dive["larm1"] = dive["rarm1"] = params["dive_arm1"]
    step = lambda d: max(0.02, round(d / 0.02) * 0.02)
    out = []
    for name, delta, pose in (("push", step(params["push_delta"]), push), ("dive", step(params["dive_delta"]), dive),
                              ("hold", HOLD, dive)):
        out.append((name, delta, {n: clamp(n, round(v)) for n, v in pose.items()}))
    return out


def write_file(path, name, slot_list, kind):
    lines = ['<?xml version="1.0" encoding="ISO-8859-1"?>', "<!DOCTYPE behavior ["]
    lines += ['<!ENTITY %s "%d">' % (n, i + 2) for i, n in enumerate(NAMES)]
    lines += ["]>", '<behavior name="%s" type="%s">' % (name, kind)]
    for sname, delta, pose in slot_list:
        lines.append('  <slot name="%s" delta="%g">' % (sname, delta))
        lines += ['    <move id="&%s;" angle="%g"/>' % (n, pose[n]) for n in NAMES]
        lines.append("  </slot>")
    lines.append("</behavior>")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def motions_lines(params):
    (_, d1, push), (_, d2, dive), (_, d3, _) = slots(params)
    pose = lambda name, p: "pose %-13s " % name + " ".join("%s=%d" % (n, p[n]) for n in NAMES if p[n] != 0)
    a, b = ("blockLeft1", "blockLeft2") if BLOCK else ("diveLeft1", "diveLeft2")
    head = "file %s type=%s note=%s" % (KEY[len("movs/"):], KIND,
                                        "low_block_to_the_left:_the_dive" if BLOCK else "full_dive_to_the_left")
    return "\n".join([pose(a, push), pose(b, dive), head, "  slot push %g %s support=none" % (d1, a),
                      "  slot dive %g %s support=none" % (d2, b), "  slot hold %g %s support=none" % (d3, b)])


def write(params, directory):
    write_file(os.path.join(directory, KEY), os.path.basename(KEY)[:-4], slots(params), KIND)


def shot_commands(y, dist, speed):
    x0 = KEEPER_X + dist
    return [(0.5, "(playMode PlayOn)"), (0.5, "(ball (pos %.3f %.3f 0.042) (vel %.3f 0 0))" % (x0, y, -speed))]


def players(runner, robot_type, data_dir):
    extra = " --data-dir %s" % data_dir if data_dir else ""
    return ["%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b %.2f 0 0 --wait-play-on%s --behaviour %s --seconds %.1f"
            % (runner, robot_type, KEEPER_X, extra, KEY, SECONDS)]


class Retry(RuntimeError):
    pass


def judge(result, trace_rows, y):
    """(kept out, lead seconds, torso y and z when the ball reached the keeper's line)."""
    pm = [p["t"] for p in result.get("game", {}).get("play_mode_history", []) if p["play_mode"] == "PlayOn"]
    ball = [(float(r["t"]), float(r["x"]), float(r["y"])) for r in trace_rows if r["object"] == "ball"]
    me = [(float(r["t"]), float(r["y"]), float(r["z"]), float(r["up_z"] or 0)) for r in trace_rows
          if r["object"] == "Left-1"]
    if not pm:
        raise Retry("the play mode never turned PlayOn")
    if not ball or not me:
        raise RuntimeError("trial without play-on, ball or keeper samples: %s" % result.get("errors"))
    start = pm[0]
    moving = [b for b in ball if b[0] >= start]
    if not any(b[1] != 0.0 for b in moving if b[0] <= start + 0.2):
        raise Retry("the ball was not set rolling with the play-on")
    # the ball's way to the keeper's line, extrapolated from its last samples before the keeper's reach
    near = next((i for i, b in enumerate(moving) if b[1] <= KEEPER_X + 0.5), len(moving))
    before = moving[:near]
    if len(before) < 2:
        raise RuntimeError("no ball samples before the keeper")
    (t1, x1, _), (t2, x2, _) = before[-2], before[-1]
    v = (x1 - x2) / (t2 - t1)
    arrive = t2 + (x2 - KEEPER_X) / v if v > 0 else t2
    goal = [p["t"] for p in result["game"]["play_mode_history"] if p["play_mode"].startswith("Goal")]
    # after a goal the ball goes back to the centre
    settled = [b for b in moving if not goal or b[0] < goal[0]]
    fx, fy = settled[-1][1], settled[-1][2]
    inside = bool(goal) or any(b[1] < GOAL_X - 0.05 and abs(b[2]) < GOAL_HALF_WIDTH for b in moving)
    k = min(me, key=lambda s: abs(s[0] - arrive))
    return {"kept": not inside, "lead": round(arrive - start, 2), "y": y, "torso_y": round(k[1], 3),
            "torso_z": round(k[2], 3), "ball_final": [round(fx, 2), round(fy, 2)]}


def read_trace(path):
    with open(path) as f:
        return list(csv.DictReader(f))


def reach_score(me, start):
    """(score, details) of a dive's torso samples (t, y, z) without a ball: far out and low soon after the start."""
    me = [(t - start, y, z) for (t, y, z) in me]
    before = [m for m in me if m[0] <= 0]
    if not before or not any(m[0] > max(REACH_TIMES) for m in me):
        raise RuntimeError("no torso samples around the dive")
    y0 = before[-1][1]
    s, d = 0.0, {}
    for tt in REACH_TIMES:
        _, y, z = min(me, key=lambda m: abs(m[0] - tt))
        d["y%.2f" % tt], d["z%.2f" % tt] = round(abs(y - y0), 3), round(z, 3)
        s += abs(y - y0) - 0.6 * max(0.0, z - REACH_LOW)
    d["y_end"] = round(abs(me[-1][1] - y0), 3)
    return s + 0.5 * d["y_end"], d


def evaluate_reach(directory, ctx):
    trace = os.path.join(directory, "trace.csv")
    result = ctx.run_trial(["%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b %.2f 0 0 --wait-play-on --data-dir %s "
                            "--behaviour %s --seconds 2.0" % (ctx.program("runner"), TYPE, KEEPER_X, directory, KEY)],
                           3.0, run_dir=os.path.join(directory, "trial"), at=[(0.5, "(playMode PlayOn)")],
                           soccer_vars=["NotStandingMaxTime=1000", "BeamNoiseXY=0", "BeamNoiseAngle=0"],
                           extra=["--trace", trace, "--monitor-step", "0.02"])
    pm = [p["t"] for p in result.get("game", {}).get("play_mode_history", []) if p["play_mode"] == "PlayOn"]
    if not pm:
        raise RuntimeError("the play mode never turned PlayOn")
    me = [(float(r["t"]), float(r["y"]), float(r["z"])) for r in read_trace(trace) if r["object"] == "Left-1"]
    return reach_score(me, pm[0])


def evaluate(directory, ctx):
    if REACH:
        return evaluate_reach(directory, ctx)
    runs = []
    for i, (y, dist, speed) in enumerate(SHOTS):
        run_dir = os.path.join(directory, "trial%d" % i)
        trace = os.path.join(run_dir, "..", "trace%d.csv" % i)
        for attempt in range(3):
            result = ctx.run_trial(players(ctx.program("runner"), TYPE, directory), SECONDS + 1.5,
                                   run_dir=run_dir, at=shot_commands(y, dist, speed),
                                   soccer_vars=["NotStandingMaxTime=1000", "BeamNoiseXY=0", "BeamNoiseAngle=0"],
                                   extra=["--trace", trace])
            try:
                runs.append(judge(result, read_trace(trace), y))
                break
            except Retry:
                if attempt == 2:
                    raise
    return score(runs), {"runs": runs}


def score(runs):
    s = 0.0
    for r in runs:
        s += 1.0 if r["kept"] else 0.0
        s += 0.3 * max(0.0, min(1.0, r["torso_y"] / r["y"])) + 0.2 * max(0.0, 1.0 - r["torso_z"] / 0.35)
    return s


# ---------------------------------------------------------------- measuring a file

def getup_players(runner, robot_type, data_dir):
    # the runner's left tip is the dive; then the player's own get-up chain
    return ["%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b %.2f 0 0 --data-dir %s --tip left --lie-timeout %.1f --getup "
            "--seconds %.1f --log %s" % (runner, robot_type, KEEPER_X, data_dir, LIE_TIMEOUT, GETUP_SECONDS,
                                          os.path.join(data_dir, "getup.log"))]


def tip_dir(directory):
    """A data directory whose runner/TipLeft.xml is the dive of directory (or the player's)."""
    out = os.path.join(directory, "tip")
    os.makedirs(os.path.join(out, "runner"), exist_ok=True)
    src = os.path.join(directory, KEY)
    shutil.copy(src if os.path.isfile(src) else os.path.join(ROOT, "data", KEY), os.path.join(out, "runner",
                                                                                               "TipLeft.xml"))
    return out


def judge_getup(result, log_path):
    """How a dive-and-get-up trial went: the lying posture code (None: never lay still), seconds from the fall to
    upright, upright at the end."""
    p = (result.get("players") or [{}])[0]
    lying = None
    try:
        with open(log_path) as f:
            for line in f:
                if line.startswith("summary"):
                    value = line.split(" lying_posture=", 1)[-1].split()[0]
                    lying = int(value) if value.isdigit() else None
    except OSError:
        pass
    ups = p.get("getup_seconds") or []
    return {"lying": lying, "getup": ups[0] if ups else None, "up_at_end": bool(p.get("upright_at_end"))}


def measure_getup(args, ns):
    with tempfile.TemporaryDirectory(prefix="dive-") as tmp:
        cand = os.path.join(tmp, "cand")
        if args.data_dir:
            shutil.copytree(args.data_dir, cand)
        tip = tip_dir(cand)
        out = os.path.join(tmp, "r.json")
        cmd = [sys.executable, TRIAL, "--sync", "--seconds", str(GETUP_SECONDS + LIE_TIMEOUT + 2.5), "--netns", ns,
               "--json", out, "--quiet", "--soccer-var", "NotStandingMaxTime=1000", "--players"]
        cmd += getup_players(args.runner, args.type, tip)
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=ROOT)
        try:
            with open(out) as f:
                result = json.load(f)
        except (OSError, ValueError):
            result = {}
        return judge_getup(result, os.path.join(tip, "getup.log"))


def measure_one(args, shot, ns):
    for attempt in range(3):
        try:
            return measure_once(args, shot, ns)
        except Retry:
            if attempt == 2:
                raise


def measure_once(args, shot, ns):
    y, dist, speed = shot
    with tempfile.TemporaryDirectory(prefix="dive-") as tmp:
        out, trace = os.path.join(tmp, "r.json"), os.path.join(tmp, "t.csv")
        cmd = [sys.executable, TRIAL, "--sync", "--seconds", str(SECONDS + 1.5), "--netns", ns, "--json", out,
               "--trace", trace, "--quiet", "--soccer-var", "NotStandingMaxTime=1000", "--soccer-var",
               "BeamNoiseXY=0", "--soccer-var", "BeamNoiseAngle=0", "--players"]
        cmd += players(args.runner, args.type, args.data_dir)
        for t, sexp in shot_commands(y, dist, speed):
            cmd += ["--at", str(t), sexp]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=ROOT)
        with open(out) as f:
            return judge(json.load(f), read_trace(trace), y)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--data-dir", help="candidate files (default: the player's data)")
    ap.add_argument("--type", type=int, default=0)
    ap.add_argument("--reps", type=int, default=1)
    ap.add_argument("--getups", type=int, default=0, help="also this many dive-and-get-up trials")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--ns-prefix", default="tune-keeper-m")
    ap.add_argument("--runner", default=os.path.join(ROOT, "build", "runner"))
    ap.add_argument("--params", help="JSON object of parameters over their start values: writes that candidate")
    ap.add_argument("--motions", action="store_true", help="print the --params candidate as tools/movs/motions.txt "
                    "lines and stop")
    args = ap.parse_args()
    if args.params:
        params = {p["name"]: p["start"] for p in PARAMS}
        params.update(json.loads(args.params))
        if args.motions:
            print(motions_lines(params))
            return
        args.data_dir = tempfile.mkdtemp(prefix="dive-cand-")
        write(params, args.data_dir)
    if args.data_dir:
        args.data_dir = os.path.abspath(args.data_dir)
    runs = harness.map_in_namespaces(args.ns_prefix, args.jobs, lambda shot, ns: measure_one(args, shot, ns),
                                     SHOTS * args.reps)
    getups = harness.map_in_namespaces(args.ns_prefix, args.jobs, lambda i, ns: measure_getup(args, ns),
                                       range(args.getups))
    for r in runs + getups:
        print(json.dumps(r))
    print(json.dumps({"type": args.type, "kept": sum(r["kept"] for r in runs), "trials": len(runs),
                      "score_per_4": round(score(runs) * 4 / len(runs), 2) if runs else None,
                      "getups": len(getups), "lying": [g["lying"] for g in getups],
                      "up_within_5s": sum(1 for g in getups if g["up_at_end"] and g["getup"] is not None
                                          and g["getup"] <= 5),
                      "getup_seconds": sorted(g["getup"] for g in getups if g["getup"] is not None)}))


if __name__ == "__main__":
    main()
