#!/usr/bin/env python3
"""Tunes one get-up keyframe file on the real server by a (1+lambda) evolution strategy.

The start is a file written by tools/movs/motiongen.py; each parameter names a slot and a joint pair
(`push:leg3` sets lleg3 and rleg3, `push:arm2` sets larm2 and the mirrored rarm2) or a slot's duration
(`push:delta`). Every candidate is written as a behaviour file into its own directory and scored by trials of the
behaviour runner (tip onto --side, the player's get-up chain): the get-up time when the robot stood up within
--limit seconds and stayed up; otherwise 10 plus how far from upright it got. Trials run in play-on, where the
server freezes self-colliding joints as in a game. The best numbers go back into
tools/movs/motions.txt by hand, and the file is regenerated from there.

    tools/getup/tune.py --runner build/runner --start data/movs --key movs/type%d/getup/GetupFront.xml \\
        --type 0 --side front --param push:leg3=100:60:100 --param push:delta=0.4:0.2:0.8 ... [--evals 200]

A parameter is NAME=START:LOW:HIGH (an empty START takes the file's value). Needs root (network namespaces), like trial.py.
"""
import argparse
import concurrent.futures
import csv
import json
import os
import random
import re
import shlex
import subprocess
import sys
import tempfile

TRIAL = os.environ.get("RCSS3D_TRIAL", "/work/shared/realserver/trial.py")
NAMES = ["lleg1", "rleg1", "lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4", "lleg5", "rleg5",
         "lleg6", "rleg6", "larm1", "rarm1", "larm2", "rarm2", "larm3", "rarm3", "larm4", "rarm4"]
IDS = {n: i + 2 for i, n in enumerate(NAMES)}
# Joint pairs whose right joint is the mirror (negated) of the left one.
MIRRORED = {"leg1": False, "leg2": True, "leg3": False, "leg4": False, "leg5": False, "leg6": True,
            "arm1": False, "arm2": True, "arm3": True, "arm4": True}


def read_behaviour(path):
    """(header text up to <behavior ...>, name line, [(slot name, delta, {joint id: angle})])."""
    text = open(path).read()
    ents = dict(re.findall(r'<!ENTITY (\w+) "(\d+)">', text))
    head = text[:text.index("<slot")]
    slots = []
    for m in re.finditer(r'<slot name="([^"]*)" delta="([^"]*)"([^>]*)>(.*?)</slot>', text, re.S):
        moves = {}
        for mv in re.finditer(r'<move id="&(\w+);" angle="([^"]*)"/>', m.group(4)):
            moves[int(ents[mv.group(1)])] = float(mv.group(2))
        slots.append([m.group(1), float(m.group(2)), m.group(3), moves])
    return head, slots


def write_behaviour(path, head, slots):
    inv = {v: k for k, v in IDS.items()}
    out = [head]
    for name, delta, extra, moves in slots:
        out.append('<slot name="%s" delta="%g"%s>\n' % (name, delta, extra))
        for j in sorted(moves):
            out.append('    <move id="&%s;" angle="%g"/>\n' % (inv[j], moves[j]))
        out.append("  </slot>\n  ")
    out.append("</behavior>\n")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("".join(out))


def runner_summary(log):
    """The key=value fields of the behaviour runner's last summary line ({} without a log or summary)."""
    line = ""
    try:
        with open(log) as f:
            for ln in f:
                if ln.startswith("summary"):
                    line = ln
    except OSError:
        pass
    return dict(kv.split("=", 1) for kv in line.split()[1:] if "=" in kv)


def getup_cost(result, trace, log, lying, limit=5.0, late_is_down=False):
    """Cost of one tip-over trial of the get-up chain: the harness's get-up seconds when the robot was up within
    limit and still up at the end (one fall); 5-8 when it was up but fell again or was late (the less it stood
    after, the worse); 10-20 when it never got up (by the best up-vector z and torso height reached). With
    late_is_down a get-up after the limit (a retry of the chain) counts as none, judged within the limit. (None, why)
    when the runner did not see the robot lying on the asked side (posture code `lying`)."""
    robots = [r for k, r in result.get("robots", {}).items() if k != "ball"]
    fields = runner_summary(log)
    if not robots or fields.get("lying_posture") != str(lying):
        return None, fields.get("lying_posture")
    r = robots[0]
    ups = r.get("getup_seconds") or []
    if ups and ups[0] <= limit and r.get("falls") == 1 and r.get("upright_at_end"):
        return ups[0], "up"
    rows = []
    if os.path.exists(trace):
        with open(trace) as f:
            rows = [(float(w["t"]), float(w["z"]), float(w["up_z"])) for w in csv.DictReader(f)
                    if w["object"] != "ball" and w["up_z"]]
    fall = r["fall_times"][0] if r.get("fall_times") else 0.0
    if ups and (ups[0] <= limit or not late_is_down):
        t_up = fall + ups[0]
        after = [w for w in rows if w[0] >= t_up]
        standing = sum(1 for w in after if w[2] >= 0.6 and w[1] >= 0.25) / max(1, len(after))
        return 5.0 + 3.0 * (1.0 - standing), "late_or_fell"
    end = fall + limit if late_is_down else float("inf")
    best = max([min(w[2] / 0.6, w[1] / 0.25, 1.0) for w in rows if fall + 0.5 <= w[0] <= end] or [0.0])
    return 10.0 + 10.0 * (1.0 - best), "down" if not ups else "late"


def tip_trials(ctx, directory, types, trials, tip, lying, flags=lambda k: "", limit=5.0, hold=2.0, what="--getup",
               run_s=None, cost_of=None):
    """Runs `trials` tip-over trials a robot type of the player's get-up chain (behaviour runner, `what`: --getup, in
    play-on, as in games: before the kick-off no joint is frozen on self-collision and the tip ends differently) with
    the candidate files of `directory`; beam heading and place vary with the evaluation's index and the trial, flags(k)
    adds runner options to trial k. Each trial's (cost, why) comes from cost_of(result, trace, log), by default
    getup_cost. Returns (minus the mean cost, {trial: [cost, why]})."""
    costs, details = [], {}
    run_s = run_s or limit + hold + 1.0
    cost_of = cost_of or (lambda result, trace, log: getup_cost(result, trace, log, lying, limit))
    for t in types:
        for k in range(trials):
            heading = (ctx.index * 97 + k * 137 + t * 50) % 360 - 180
            x, y = -3.0 - (k % 3), 1.5 * ((ctx.index + k) % 3 - 1)
            log = os.path.join(directory, "runner-%d-%d.log" % (t, k))
            trace = os.path.join(directory, "trace-%d-%d.csv" % (t, k))
            cmd = ("%s -h 127.0.0.1 -u 1 -r %d -b %g %g %d --wait-play-on --tip %s %s%s --seconds %g "
                   "--data-dir %s --log %s" % (ctx.program("runner"), t, x, y, heading, tip, what, flags(k), run_s,
                                                directory, log))
            result = ctx.run_trial([cmd], run_s + 4.0, run_dir=os.path.join(directory, "t%d-%d" % (t, k)),
                                   kickoff="Left", soccer_vars=["NotStandingMaxTime=1000"], extra=["--trace", trace])
            cost, why = cost_of(result, trace, log)
            details["%d-%d" % (t, k)] = [cost, why]
            if cost is not None:
                costs.append(cost)
    if not costs:
        raise RuntimeError("no trial left the robot lying on its %s: %s" % (tip, json.dumps(details)))
    return -sum(costs) / len(costs), details


def apply(slots, params, values):
    slots = [[s[0], s[1], s[2], dict(s[3])] for s in slots]
    byname = {s[0]: s for s in slots}
    for (slot, what), v in zip(params, values):
        s = byname[slot]
        if what == "delta":
            s[1] = round(max(0.02, v) / 0.02) * 0.02
            continue
        v = round(v)
        if what in IDS:  # one joint
            s[3][IDS[what]] = v
            continue
        s[3][IDS["l" + what]] = v
        s[3][IDS["r" + what]] = -v if MIRRORED[what] else v
    return slots


def score_trial(opts, data_dir, ns, i):
    with tempfile.TemporaryDirectory(prefix="tune-getup-") as tmp:
        out, trace = os.path.join(tmp, "o.json"), os.path.join(tmp, "t.csv")
        log = os.path.join(tmp, "r.log")
        run_s = opts.limit + opts.hold + 1.0 if opts.goal == "up" else opts.limit
        heading = (i * 137 + opts.seed * 31) % 360 - 180
        cmd = [opts.runner, "-h", "127.0.0.1", "-u", "1", "-r", str(opts.type), "-b", "-3", "0", str(heading),
               "--wait-play-on", "--tip", opts.side, "--seconds", "%g" % run_s, "--data-dir", data_dir, "--log", log]
        cmd += ["--behaviour", opts.key] if opts.goal == "front" else ["--getup"]
        argv = [sys.executable, TRIAL, "--sync", "--kickoff", "Left", "--seconds", "%g" % (run_s + 4), "--json", out,
                "--trace", trace,
                "--soccer-var", "NotStandingMaxTime=1000", "--players", " ".join(shlex.quote(c) for c in cmd)]
        subprocess.run(argv, env=dict(os.environ, RCSS3D_NETNS=ns), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        try:
            data = json.load(open(out))
            rows = [r for r in csv.DictReader(open(trace)) if r["object"] != "ball"]
        except (OSError, ValueError):
            return 30.0
        if opts.goal == "front":
            # Lying face down at the end: the share of the last second in posture 7, then how soon it got there.
            post = [(float(f["run"]), f["posture"], f["phase"]) for f in
                    (dict(kv.split("=", 1) for kv in l.split() if "=" in kv) for l in open(log) if l.startswith("t="))]
            run = [p for p in post if p[2] == "run"]
            if not run:
                return 30.0
            end = run[-1][0]
            last = [p for p in run if p[0] >= end - 1.0]
            share = sum(p[1] == "7" for p in last) / max(1, len(last))
            first7 = next((p[0] for p in run if p[1] == "7"), end)
            return 10.0 * (1.0 - share) + first7 / end
        r = [v for k, v in data.get("robots", {}).items()][0]
        ups = r.get("getup_seconds") or []
        if ups and ups[0] <= opts.limit and r.get("falls") == 1 and r.get("upright_at_end"):
            return ups[0]
        fall = r["fall_times"][0] if r.get("fall_times") else 0.0
        best = 0.0
        for row in rows:
            if float(row["t"]) < fall + 0.5:
                continue
            best = max(best, min(float(row["up_z"]) / 0.6, float(row["z"]) / 0.25, 1.0))
        if ups:  # stood up but too late or fell again: the less it stood after, the worse
            t_up = fall + ups[0]
            after = [r for r in rows if float(r["t"]) >= t_up]
            standing = sum(1 for r in after if float(r["up_z"]) >= 0.6 and float(r["z"]) >= 0.25)
            return 5.0 + 3.0 * (1.0 - standing / max(1, len(after)))
        return 10.0 + 10.0 * (1.0 - best)


def evaluate(opts, head, slots, ns, tag):
    d = os.path.join(opts.work, tag)
    write_behaviour(os.path.join(d, opts.key % opts.type), head, slots)
    scores = [score_trial(opts, d, ns, i) for i in range(opts.trials)]
    return max(scores), scores


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runner", default="build/runner")
    ap.add_argument("--start", default="data/movs", help="directory holding the start file under movs/")
    ap.add_argument("--key", default="movs/type%d/getup/GetupFront.xml")
    ap.add_argument("--type", type=int, default=0)
    ap.add_argument("--side", default="front")
    ap.add_argument("--param", action="append", default=[])
    ap.add_argument("--evals", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--trials", type=int, default=1, help="trials per candidate (score: the worst)")
    ap.add_argument("--sigma", type=float, default=0.15, help="step as a fraction of each range")
    ap.add_argument("--limit", type=float, default=5.0)
    ap.add_argument("--hold", type=float, default=2.0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--goal", choices=("up", "front"), default="up",
                    help="up: the get-up chain stands the robot up; front: the behaviour alone leaves it face down")
    ap.add_argument("--netns", default="tune-getup-")
    ap.add_argument("--work", default=None)
    opts = ap.parse_args()
    opts.work = opts.work or tempfile.mkdtemp(prefix="tune-getup-")
    random.seed(opts.seed)
    start = os.path.join(opts.start, opts.key.split("movs/", 1)[1] % opts.type)
    head, slots = read_behaviour(start)
    params, lo, hi, best = [], [], [], []
    byname = {s[0]: s for s in slots}
    for p in opts.param:
        name, rng = p.split("=")
        a, b, c = rng.split(":")
        slot, what = name.split(":")
        if a == "":  # start from the file's value
            a = byname[slot][1] if what == "delta" else byname[slot][3][IDS[what if what in IDS else "l" + what]]
        a, b, c = float(a), float(b), float(c)
        params.append((slot, what))
        best.append(a), lo.append(b), hi.append(c)
    best_score, scores = evaluate(opts, head, apply(slots, params, best), opts.netns + "0", "start")
    print("start %.3f %s" % (best_score, scores), flush=True)
    n = 0
    sigma = opts.sigma
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        while n < opts.evals:
            cands = []
            for k in range(opts.jobs):
                c = [min(h, max(l, b + random.gauss(0, sigma * (h - l)))) for b, l, h in zip(best, lo, hi)]
                cands.append(c)
            futs = [pool.submit(evaluate, opts, head, apply(slots, params, c), opts.netns + str(k),
                                "e%d" % (n + k)) for k, c in enumerate(cands)]
            res = [f.result() for f in futs]
            n += len(cands)
            k = min(range(len(res)), key=lambda i: res[i][0])
            if res[k][0] <= best_score:
                best_score, best = res[k][0], cands[k]
                print("eval %d best %.3f %s" % (n, best_score, " ".join(
                    "%s:%s=%.3g" % (p[0], p[1], v) for p, v in zip(params, best))), flush=True)
            else:
                print("eval %d (batch best %.3f)" % (n, res[k][0]), flush=True)
    d = os.path.join(opts.work, "best")
    write_behaviour(os.path.join(d, opts.key % opts.type), head, apply(slots, params, best))
    print("best %.3f in %s" % (best_score, d))
    return 0


if __name__ == "__main__":
    sys.exit(main())
