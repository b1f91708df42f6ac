#!/usr/bin/env python3
"""Measures the get-up chain on the real server: tip-over trials per robot type and lying side.

Each trial starts a fresh server (trial.py, sync mode, one network namespace) with one behaviour runner that
stands the robot, tips it onto the asked side and runs the player's own get-up chain (--getup). A trial passes
when the server's ground truth shows the robot upright again within --limit seconds of the fall (getup_seconds,
counting the zero pose the chain plays first), no second fall follows and it still stands --hold seconds later.
The beam heading and position vary from trial to trial. Trials run in play-on (kick-off sent, the runner waits for
it): before the kick-off the server freezes no joints on self-collisions, so a get-up that only works there fails in
games. Each trial also records the behaviour the chain ran first (`first`): for a face-down robot the chain plays the
zero pose first or not by its inclination reading, and the front get-up works far more often after it; each cell
line splits its passes by that first behaviour. With --from-walk the chain starts as after a fall from the walk
(the zero pose first), as nearly every get-up in a game does.

    tools/getup/measure.py --runner build/runner [--data-dir DIR] [--types 0,2,4] [--sides front,back,left,right]
                           [--trials 10] [--jobs 4] [--netns tune-getup-] [--json out.json] [--from-walk]

Needs root (network namespaces), like trial.py. Prints one line per cell: passes, median and worst get-up time.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TRIAL = os.environ.get("RCSS3D_TRIAL", "/work/shared/realserver/trial.py")
LYING = {"back": 6, "front": 7, "left": 8, "right": 9}


def trial_args(i):
    """Beam place and heading of trial i: spread over the own half and all headings."""
    heading = (i * 137) % 360 - 180
    x = -3.0 - (i % 3) * 2.0
    y = ((i * 7) % 5 - 2) * 1.5
    return x, y, heading


def run_one(opts, robot_type, side, i, netns):
    x, y, heading = trial_args(i)
    run_s = opts.limit + opts.hold + 1.0
    with tempfile.TemporaryDirectory(prefix="getup-") as tmp:
        out = os.path.join(tmp, "out.json")
        log = os.path.join(tmp, "runner.log")
        cmd = [opts.runner, "-h", "127.0.0.1", "-u", "1", "-r", str(robot_type), "-b", "%g" % x, "%g" % y,
               "%g" % heading, "--wait-play-on", "--tip", side, "--getup", "--seconds", "%g" % run_s, "--log", log]
        if opts.data_dir:
            cmd += ["--data-dir", os.path.abspath(opts.data_dir)]
        if opts.from_walk:
            cmd += ["--from-walk"]
        argv = [sys.executable, TRIAL, "--sync", "--kickoff", "Left", "--seconds", "%g" % (run_s + 4.0), "--json", out,
                "--soccer-var", "NotStandingMaxTime=1000", "--players", " ".join(shlex.quote(c) for c in cmd)]
        env = dict(os.environ, RCSS3D_NETNS=netns)
        proc = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              timeout=300)
        res = {"type": robot_type, "side": side, "trial": i, "ok": False, "getup": None, "posture": None,
               "why": None, "first": None}
        try:
            with open(out) as f:
                data = json.load(f)
        except (OSError, ValueError):
            res["why"] = "no_result rc=%d %s" % (proc.returncode, proc.stderr[-300:])
            return res
        summary = ""
        try:
            with open(log) as f:
                for line in f:
                    if line.startswith("summary"):
                        summary = line.strip()
                    elif res["first"] is None and " phase=run " in line and "behaviour=" in line:
                        res["first"] = line.split("behaviour=", 1)[1].split()[0]
        except OSError:
            pass
        fields = dict(kv.split("=", 1) for kv in summary.split()[1:] if "=" in kv)
        res["posture"] = int(fields["lying_posture"]) if fields.get("lying_posture", "").isdigit() else None
        res["why"] = fields.get("why")
        robots = [r for k, r in data.get("robots", {}).items() if k != "ball"]
        if not robots:
            res["why"] = "no_robot"
            return res
        r = robots[0]
        ups = r.get("getup_seconds", [])
        res["getup"] = ups[0] if ups else None
        res["falls"] = r.get("falls")
        # One fall (the tip), up within the limit, and no fall since: it stood the rest of the run, which lasts
        # at least `hold` seconds past the limit.
        res["ok"] = (res["getup"] is not None and res["getup"] <= opts.limit and r.get("falls") == 1
                     and bool(r.get("upright_at_end")) and res["posture"] == LYING[side])
        return res


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runner", default="build/runner")
    ap.add_argument("--data-dir")
    ap.add_argument("--types", default="0,2,4")
    ap.add_argument("--sides", default="front,back,left,right")
    ap.add_argument("--trials", type=int, default=10)
    ap.add_argument("--first", type=int, default=0, help="index of the first trial (varies place and heading)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--netns", default="tune-getup-")
    ap.add_argument("--limit", type=float, default=5.0)
    ap.add_argument("--hold", type=float, default=2.0)
    ap.add_argument("--json")
    ap.add_argument("--from-walk", action="store_true", help="the chain as after a fall from the walk (zero pose first)")
    opts = ap.parse_args()

    jobs = [(int(t), s, opts.first + i) for t in opts.types.split(",") for s in opts.sides.split(",")
            for i in range(opts.trials)]
    results = []
    free = ["%s%d" % (opts.netns, n) for n in range(opts.jobs)]
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        pending = {}
        queue = list(jobs)
        while queue or pending:
            while queue and free:
                ns = free.pop()
                job = queue.pop(0)
                pending[pool.submit(run_one, opts, job[0], job[1], job[2], ns)] = ns
            done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in done:
                free.append(pending.pop(fut))
                results.append(fut.result())

    cells = []
    for t in opts.types.split(","):
        for s in opts.sides.split(","):
            rs = [r for r in results if r["type"] == int(t) and r["side"] == s]
            times = sorted(r["getup"] for r in rs if r["getup"] is not None)
            passed = sum(r["ok"] for r in rs)
            med = statistics.median(times) if times else None
            firsts = {}
            for r in rs:
                n = firsts.setdefault(r["first"] or "-", [0, 0])
                n[0] += r["ok"]
                n[1] += 1
            cells.append({"type": int(t), "side": s, "passed": passed, "trials": len(rs), "median": med,
                          "worst": times[-1] if times else None, "by_first": firsts,
                          "fails": [(r["trial"], r["getup"], r["why"]) for r in rs if not r["ok"]]})
            print("type %s %-5s %2d/%-2d median %s worst %s (first: %s) %s" % (
                t, s, passed, len(rs), "-" if med is None else "%.2f" % med,
                "-" if not times else "%.2f" % times[-1],
                ", ".join("%s %d/%d" % (k, v[0], v[1]) for k, v in sorted(firsts.items())),
                "" if passed == len(rs) else "fails %s" % cells[-1]["fails"]), flush=True)
    if opts.json:
        with open(opts.json, "w") as f:
            json.dump({"cells": cells, "trials": results}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
