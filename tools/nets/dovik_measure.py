#!/usr/bin/env python3
"""Kick trials of type 4's kick out of the walk (Dovik) on the real server, several builds side by side.

    python3 tools/nets/dovik_measure.py --n 20 --jobs 3 \
        --build main=/work/main/build --build new=build [--build cand=build:path/to/table.csv] [--json out.json]

Each trial: the robot (type 4) is beamed 0.6-1.2 m behind the ball, off the kick line by up to 30 degrees and
turned up to 20 degrees away from the ball; the ball is placed by trainer command; the runner's `--kick dovik`
walks up to it and kicks as the field player does (again until the believed ball has gone a metre, then 2 s more
of the player's ball play, a fall in them counting), toward a target 5 m beyond the ball up to 30 degrees off the
x axis; with `--once` it kicks once, then the player's walk heads for the target for 2 s (a fall counting) and no
other kick starts. Trial k is the same for every build (seed + k); the builds' trials are queued interleaved. A
build is NAME=BUILD_DIR, or NAME=BUILD_DIR:TABLE to play a table with `--dovik-table`. Per trial: upright (no fall
until the end), kicks started, the ball's distance and direction error against the target's direction (taken where
the ball came to rest, or when the robot fell). A trial whose kick never started (the runner's believed ball jumped
a metre before the approach, which ends its run) is left out of the "kicking" counts.
"""
import argparse
import concurrent.futures
import json
import math
import os
import random
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "ballplay"))
import measure  # noqa: E402

SECONDS = 12.0


def start(seed, k):
    """Server-frame ball (x, y), robot (x, y, heading) and target (x, y) of trial k."""
    r = random.Random(seed * 1000 + k)
    bx, by = -4.5 + r.uniform(-0.5, 0.5), r.uniform(-1.0, 1.0)
    aim = math.radians(r.uniform(-30, 30))
    tx, ty = bx + 5 * math.cos(aim), by + 5 * math.sin(aim)
    back = aim + math.pi + math.radians(r.uniform(-30, 30))
    d = r.uniform(0.6, 1.2)
    rx, ry = bx + d * math.cos(back), by + d * math.sin(back)
    heading = math.degrees(math.atan2(by - ry, bx - rx)) + r.uniform(-20, 20)
    return (bx, by), (rx, ry, heading), (tx, ty)


def runner_command(runner, seed, k, table=None, log=None, joints=False, once=False):
    """The runner's command line for trial k; joints: the log also carries the joints and the walk's and kick's
    state (`--log-joints`, runners that have it); once: one kick only, then the walk toward the target
    (`--kick-once`)."""
    _, (rx, ry, rh), (tx, ty) = start(seed, k)
    # the runner and the kick target speak the player's frame: the server's with y negated
    cmd = ("%s -h 127.0.0.1 -p 3100 -u 1 -r 4 -b %.3f %.3f %.1f --wait-play-on --kick dovik %.3f %.3f --seconds %.1f"
           % (runner, rx, -ry, -rh, tx, -ty, SECONDS - 1))
    return (cmd + (" --log %s" % log if log else "") + (" --log-joints" if log and joints else "")
            + (" --dovik-table %s" % table if table else "") + (" --kick-once" if once else ""))


def trial_options(seed, k):
    """The harness options of trial k: the ball placed before the kick-off, so that the robot sees it where it
    is from its first look; no beam noise; a fallen robot is left lying."""
    (bx, by), _, _ = start(seed, k)
    return {"kickoff": "Left", "extra": ["--cmd", "(ball (pos %.3f %.3f 0.042) (vel 0 0 0))" % (bx, by)],
            "soccer_vars": ["NotStandingMaxTime=1000", "BeamNoiseXY=0", "BeamNoiseAngle=0"]}


def trial(args, build, k, log_dir):
    name, path, table = build
    (bx, by), _, (tx, ty) = start(args.seed, k)
    log = os.path.join(log_dir, "%s-%d.log" % (name, k))
    runner = runner_command(os.path.join(path, "runner"), args.seed, k, table, log, args.log_joints, args.once)
    res, rows = measure.run_trial(args, [runner], SECONDS, **trial_options(args.seed, k))
    out = {"build": name, "k": k, "status": res.get("status")}
    measure.write_trace(os.path.join(log_dir, "%s-%d.csv" % (name, k)), rows)
    ball = measure.series(rows, "ball")
    placed = [b for b in ball if math.hypot(b[1] - bx, b[2] - by) < 0.05]
    if not placed or not res.get("players"):
        out["error"] = "ball never placed" if not placed else "no player"
        return out
    p = res["players"][0]
    if not p.get("connected"):
        out["error"] = "runner did not connect"
        return out
    b0 = placed[0]
    falls = p.get("fall_times") or []
    # where the ball was when the robot fell (a lying robot's later touches are not the kick's), else at the end
    end = [b for b in ball if b[0] <= falls[0]][-1] if falls else ball[-1]
    dx, dy = end[1] - b0[1], end[2] - b0[2]
    dist = math.hypot(dx, dy)
    want = math.degrees(math.atan2(ty - b0[2], tx - b0[1]))
    got = math.degrees(math.atan2(dy, dx))
    kicks, kick_t = 0, []
    try:
        with open(log) as f:
            prev = None
            for line in f:
                m = re.search(r"t=([\d.]+) .*behaviour=(\S+)", line)
                if not m:
                    continue
                if m.group(2) == "KICK_IN_MOTION" and prev != "KICK_IN_MOTION":
                    kicks += 1
                    kick_t.append(float(m.group(1)))
                prev = m.group(2)
    except OSError:
        pass
    out.update({"upright": not falls, "fall_t": falls[0] if falls else None, "kicks": kicks,
                "kick_server_t": kick_t[:6], "distance": round(dist, 2),
                "dir_error": round(abs((got - want + 180) % 360 - 180), 1) if dist > 0.2 else None,
                "along": round(dx * math.cos(math.radians(want)) + dy * math.sin(math.radians(want)), 2)})
    return out


def summary(ts):
    good = [t for t in ts if "distance" in t]
    errs = sorted(t["dir_error"] for t in good if t["dir_error"] is not None)
    moved = [t for t in good if t["distance"] >= 1.0]
    # a trial where the runner's believed ball jumped before the approach never starts the kick
    kicking = [t for t in good if t["kicks"]]
    return {"n": len(good), "errors": len(ts) - len(good), "upright": sum(t["upright"] for t in good),
            "kicking": len(kicking), "kicking_upright": sum(t["upright"] for t in kicking),
            "kicked_1m": len(moved), "mean_distance": round(sum(t["distance"] for t in good) / max(1, len(good)), 2),
            "median_dir_error": measure.median(errs),
            "median_dir_error_1m": measure.median(sorted(t["dir_error"] for t in moved)),
            "mean_kicks": round(sum(t["kicks"] for t in good) / max(1, len(good)), 2)}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", action="append", required=True, help="NAME=BUILD_DIR[:TABLE]")
    ap.add_argument("--n", type=int, default=20)
    ap.add_argument("--first", type=int, default=0, help="first trial index")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--ns-prefix", default="tune-dovik")
    ap.add_argument("--ns-base", type=int, default=1)
    ap.add_argument("--log-dir", help="keep the runner logs here")
    ap.add_argument("--log-joints", action="store_true",
                    help="runner logs with the joints and the walk's and kick's state (every build's runner must have "
                         "--log-joints)")
    ap.add_argument("--once", action="store_true",
                    help="one kick a trial: once it has run, the player's walk toward the target for 2 s (a fall "
                         "counting) and no other kick starts, as the trials of the other kicks end after one kick")
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--json")
    args = ap.parse_args()
    args.run_dir = None
    builds = []
    for b in args.build:
        name, _, rest = b.partition("=")
        path, _, table = rest.partition(":")
        if not name or not os.path.isfile(os.path.join(path, "runner")):
            ap.error("--build %s: need NAME=BUILD_DIR with a runner" % b)
        builds.append((name, os.path.abspath(path), os.path.abspath(table) if table else None))
    # the harness runs from the project root: a relative log directory would name another place for the runner
    log_dir = os.path.abspath(args.log_dir or tempfile.mkdtemp(prefix="dovik-logs-"))
    os.makedirs(log_dir, exist_ok=True)
    measure.ns_pool(args.ns_prefix, args.ns_base, args.jobs)
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    futs = [pool.submit(trial, args, b, k, log_dir) for k in range(args.first, args.first + args.n) for b in builds]
    trials = []
    for f in futs:
        t = f.result()
        trials.append(t)
        if args.verbose:
            print(json.dumps(t), flush=True)
    result = {b[0]: summary([t for t in trials if t["build"] == b[0]]) for b in builds}
    for name, s in result.items():
        print(json.dumps({"build": name, **s}))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"summary": result, "trials": trials, "builds": builds, "seed": args.seed}, f, indent=1)


if __name__ == "__main__":
    main()
