#!/usr/bin/env python3
"""Measures the learned skills as the player runs them: build/runner --skill toward a target
10 m away at 0, 45 and 90 degrees (or any --bearings) off the start heading (sync mode, real server, several
trials side by side, one network namespace each), and the main walk at full forward speed.

  skill_eval.py [--types 0,2,4] [--skills sprint,run] [--bearings 0,45,90] [--runs N]
                [--data-dir DIR] [--walk] [--prefix NS] [--parallel 3]
                [--build DIR] [--runner PROGRAM] [--walk-first S] [--jsonl OUT]
                [--distance D] [--walk-after] [--run-first S] [--walk-ahead] [--runner-args ARGS]

Per trial: falls while the skill ran (the server's ground truth, or the player's own belief
that it fell, which ends the runner's skill as it would hand a player to its fall reaction), the
arrival (first trace sample within 1.5 m of the target: the run stops 1.2 m before it, the sprint
1.4 m), average speed 8.5 m / (arrival - start of the skill), metres covered toward the target
(closest approach before a fall). The run stops near the target on its own, as the player's does,
so a fall in its stop counts too; the runner's sprint is never stopped, so for it only falls until
a second after the arrival count.
--walk: the main walk at forward 0.7 for 14 s; its speed over the last 10 s.
--data-dir: network files read in place of data/ (runner --data-dir).
--walk-first S: the player's walk toward the target for S seconds hands over to the skill, as in a
game (runner --walk-first); the skill's start then is S seconds in, and a fall also records when it
came after that start (`fall_after`, negative: still walking) and the skill's state then (`fall_state`).
--runner A[,B...]: other builds' runner programs, their trials interleaved (builds measured side by side).
--data-dir=A,B: network sets measured side by side the same way ("-": the shipped files).
--run-first S: the sprint takes over from the player's learned run after S seconds of it (after any --walk-first),
as the walk-kick path starts a sprint from a running run (runner --run-first); timed from the sprint's start.
--logs DIR: each trial's runner log and trace are kept there.
--walk-ahead: with --walk-first, the walk heads straight on along the start heading (runner --walk-first-to), not
toward the target: the skill takes over a walk with its target at the full bearing, as the game's positioning
hands over (a run started from the walk with the target 30-180 degrees off; with a short --distance such as 4,
a run that turns most of its way, which falls in games several times as often as one running straight).
--runner-args ARGS: words added to every runner command (e.g. --sprint-rot-shape FILE).
--distance D: the target D metres away instead of 10 (long runs; the trial's time grows with it).
--walk-after: the ended skill is handed to the player's walk toward the target (runner --walk-after), as a
game hands it over; the sprint is then stopped 1.4 m before the target as the field player stops it, and
every fall until the trial's end counts.
wobble (per run and its mean per cell): the torso's sway while the skill ran, before any fall's last second.
The summary ends with the server's falls per skill and type, by the skill's state a quarter second before
(-40..-1 lead-in, 0 posture, 1 heading, 2 running, 3 stop, "-" after the skill ended: the stand pose;
"end<1.5s": within 1.5 s of the skill's end, mostly a stop that left the robot tipping; the sprint-turn's are its
phases: 1 warm-up, 2 sprint and turn, 3 kick).
"""
import argparse
import concurrent.futures
import glob
import json
import math
import os
import queue
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ballplay"))
import measure  # noqa: E402  (the server log's self-collision lines)

TRIAL = os.environ.get("RCSS3D_TRIAL", "/work/shared/realserver/trial.py")
START_X = -13.0
SKILL_SECONDS = 24.0
ARRIVAL = 1.5
# How far ahead of the start --walk-ahead's walk heads (it walks for --walk-first seconds only).
WALK_AHEAD = 10.0


def start_of(bearing, k, distance=10.0):
    """Start point and target of run k at `bearing` (start heading 0), `distance` metres apart."""
    y = {0: 0.0, 45: -3.5}.get(bearing, -5.0) + 0.4 * (k % 5) - 0.8
    b = math.radians(bearing)
    # A target behind the start heading: start 10 m farther up, so the target stays on the pitch.
    x = START_X + 0.3 * (k % 3) + (10.0 if math.cos(b) < -0.01 else 0.0)
    return (x, y), (x + distance * math.cos(b), y + distance * math.sin(b))


# Every build's runner is called "runner": builds side by side are told apart by their folders.
runner_label = measure.build_label


def self_collisions(path):
    """(game time, "part-part") of each self-collision the server punished, from its log (it then holds the
    limbs' joints still for 1 s); the trial has one robot."""
    return [(round(gt, 2), pair) for gt, _, _, pair in measure.collision_runs(measure.self_collisions(path))]


def read_trace(path, robot):
    rows = []
    with open(path) as f:
        next(f)
        for line in f:
            c = line.rstrip("\n").split(",")
            if c[1] == robot:
                rows.append((float(c[0]), float(c[2]), float(c[3]), float(c[5] or 1),
                             float(c[7]) if len(c) > 7 and c[7] else 0.0))
    return rows


def wobble(lines, until=math.inf):
    """How much the torso sways while the skill runs (state 2): the root of the summed variances of the up
    components of its forward and left axes (the runner log's fz, lz) over the cycles before `until` (run time).
    Runs that fell swayed more before their last second (0.09-0.13 against 0.07-0.10 per cell, shipped files), so it
    grades upright runs that a fall count alone cannot tell apart. None with fewer than 20 such cycles."""
    fz, lz = [], []
    for l in lines:
        if not l.startswith("t="):
            continue
        w = dict(x.split("=", 1) for x in l.split() if "=" in x)
        try:
            if w.get("state") != "2" or float(w["run"]) >= until:
                continue
            f, s = float(w["fz"]), float(w["lz"])
        except (KeyError, ValueError):
            continue
        if math.isfinite(f) and math.isfinite(s):
            fz.append(f)
            lz.append(s)
    if len(fz) < 20:
        return None
    var = lambda v: sum((x - sum(v) / len(v)) ** 2 for x in v) / len(v)
    return math.sqrt(var(fz) + var(lz))


def lead_of(a, skill):
    """Seconds before the skill's own start: the player's walk, then (sprint) its run."""
    return a.walk_first + (a.run_first if skill == "sprint" else 0.0)


def skill_command(a, skill, bearing, k):
    """Start, target, the runner's words for run k of `skill` at `bearing` (the player's coordinates) and the seconds
    the runner runs (the skill's own and the walk or run before it)."""
    lead = lead_of(a, skill)
    start, target = start_of(bearing, k, a.distance)
    seconds = SKILL_SECONDS * max(1.0, a.distance / 10.0) + lead
    what = "--skill %s %.3f %.3f --seconds %g" % (skill, target[0], target[1], seconds)
    if a.walk_first:
        what += " --walk-first %g" % a.walk_first
        if getattr(a, "walk_ahead", False):
            # Straight on along the start heading: the skill takes over a walk that does not face its target.
            what += " --walk-first-to %.3f %.3f" % (start[0] + WALK_AHEAD, start[1])
    if lead > a.walk_first:
        what += " --run-first %g" % a.run_first
    if a.walk_after:
        what += " --walk-after %.3f %.3f" % target
    return start, target, what, seconds


def run_slot(a, slots, job):
    slot = slots.get()
    try:
        return run_job(a, slot, job)
    finally:
        slots.put(slot)


def run_job(a, slot, job):
    rtype, skill, bearing, k, runner, data_dir = job
    lead = lead_of(a, skill)
    with tempfile.TemporaryDirectory() as tmp:
        js, tr, lg, rd = (os.path.join(tmp, n) for n in ("t.json", "t.csv", "r.log", "run"))
        if skill == "walk":
            start, target = (START_X, 0.0), (START_X + 30, 0.0)
            what = "--walk 0.7 0 0 --seconds 14"
            seconds = 16
        else:
            start, target, what, seconds = skill_command(a, skill, bearing, k)
            # The player's y (beam, target) is the server's (the trace's) -y.
            target = (target[0], -target[1])
            seconds += 3
        cmd = "%s -h 127.0.0.1 -r %d -b %.3f %.3f 0 --wait-play-on %s --log %s" % (
            shlex.quote(runner or os.path.join(a.build, "runner")), rtype, start[0], start[1], what, lg)
        if data_dir:
            cmd += " --data-dir " + shlex.quote(data_dir)
        if getattr(a, "runner_args", ""):
            cmd += " " + a.runner_args
        env = dict(os.environ, RCSS3D_NETNS="%s-%d" % (a.prefix, slot))
        subprocess.run([sys.executable, TRIAL, "--sync", "--kickoff", "--seconds", str(seconds), "--json", js,
                        "--trace", tr, "--run-dir", rd, "--players", cmd], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=900)
        res = {"type": rtype, "skill": skill, "bearing": bearing, "k": k,
               "data": data_dir or (runner_label(runner) if runner else "main"),
               "collisions": self_collisions(os.path.join(rd, "server.log"))}
        if a.logs:
            name = "%s-%d-%s-%d-%d" % (os.path.basename(res["data"]), rtype, skill, bearing, k)
            for src, ext in ((lg, "log"), (tr, "csv"), (js, "json")):
                if os.path.exists(src):
                    shutil.copy(src, os.path.join(a.logs, "%s.%s" % (name, ext)))
            res["log"] = name
        try:
            p = json.load(open(js))["players"][0]
            log = open(lg).read().splitlines()
        except (OSError, ValueError, KeyError, IndexError) as e:
            res["error"] = str(e)
            return res
        summary = {}
        runs = [l for l in log if l.startswith("t=")]
        for l in log:
            if l.startswith("summary "):
                summary = dict(w.split("=", 1) for w in l.split()[1:] if "=" in w)
        last_run = 0.0
        for l in reversed(runs):
            w = dict(x.split("=", 1) for x in l.split() if "=" in x)
            if w.get("phase") == "run":
                last_run = float(w["run"])
                break
        # The harness stamps an exit when it notices it, while it may still be reading the scene a second or more
        # behind (load); the robot's last sample is when the player left: an exit stamp as the end dropped the
        # server's view of a fall that ended a run, counted then as believed only.
        end = p.get("last_seen") or p.get("exit_time") or seconds
        t0 = end - last_run + lead
        rows = [r for r in read_trace(tr, p["robot"]) if r[0] >= t0 - 0.05]
        falls = [t for t in p.get("fall_times") or [] if t <= end + 0.1]
        believed = summary.get("why") == "fell"
        res["why"] = summary.get("why", "?")
        res["done_at"] = summary.get("done_at", "-")
        if skill != "walk" and last_run < lead:
            # The trial ended before the skill's start (the walk or run before it fell): no run of the skill.
            res["before_start"] = res["why"]
            return res
        if not rows:
            res["error"] = "no trace"
            return res
        sx, sy = rows[0][1], rows[0][2]
        if skill == "walk":
            res["fell"] = 1 if falls or believed else 0
            late = [r for r in rows if r[0] >= t0 + 4]
            res["speed"] = math.hypot(late[-1][1] - late[0][1], late[-1][2] - late[0][2]) / max(
                1e-6, late[-1][0] - late[0][0]) if len(late) > 1 else 0
            res["covered"] = math.hypot(rows[-1][1] - sx, rows[-1][2] - sy)
            return res
        d0 = math.hypot(target[0] - sx, target[1] - sy)
        arrive = next((r[0] for r in rows if math.hypot(target[0] - r[1], target[1] - r[2]) < ARRIVAL), None)
        if skill != "run" and arrive is not None and not a.walk_after:
            # Nothing stops the runner's sprint at its target: what it does a second after passing there
            # is not the measured run.
            falls = [t for t in falls if t < arrive + 1]
            believed = believed and end < arrive + 1
        res["gt_fell"] = 1 if falls else 0
        if falls:
            res["fall_after"] = round(falls[0] - t0, 2)
            fall_game = min(rows, key=lambda r: abs(r[0] - falls[0]))[4]
            # A fall within 2 s of a self-collision: the server's 1 s hold of the legs, not balance, may be its cause.
            res["after_collision"] = any(0 <= fall_game - c[0] <= 2.0 for c in res["collisions"])
            # The skill's state a quarter second before the server saw the fall.
            state = "-"
            fall_run = falls[0] - (t0 - lead)
            last_state = None
            for l in runs:
                w = dict(x.split("=", 1) for x in l.split() if "=" in x)
                if w.get("phase") == "run" and float(w["run"]) > fall_run - 0.25:
                    break
                state = w.get("state", "-")
                if "state" in w:
                    last_state = (float(w["run"]), w["state"])
            res["fall_state"] = state
            if state == "-" and last_state:
                # A stop that tips the robot lands after the skill handed it to the stand pose.
                res["since_end"] = round(fall_run - last_state[0], 2)
                res["end_state"] = last_state[1]
        res["fell"] = 1 if falls or believed else 0
        # The sway before the fall's last second, not the fall itself.
        sway_until = (falls[0] - (t0 - lead) if falls else last_run if believed else math.inf) - 1.0
        sway = wobble(runs, sway_until)
        if sway is not None:
            res["wobble"] = round(sway, 4)
        # Closest approach before a fall: the runner's sprint goes on past its target.
        until = [r for r in rows if not falls or r[0] <= falls[0]] or rows
        res["covered"] = round(d0 - min(math.hypot(target[0] - r[1], target[1] - r[2]) for r in until), 2)
        res["arrived"] = 1 if arrive is not None and not res["fell"] else 0
        res["time"] = round(arrive - t0, 2) if arrive is not None else None
        res["speed"] = round((d0 - ARRIVAL) / (arrive - t0), 3) if res["arrived"] else 0
        return res


def summarise(results):
    groups = {}
    before = {}
    for r in results:
        if r.get("before_start"):
            key = (str(r["data"]), r["type"], r["skill"])
            before[key] = before.get(key, 0) + 1
            continue
        groups.setdefault((r["data"], r["type"], r["skill"], r["bearing"] if r["skill"] != "walk" else "-"),
                          []).append(r)
    lines = []
    for key in sorted(groups, key=str):
        rs = groups[key]
        falls = sum(r.get("fell", 1) for r in rs)
        arr = [r for r in rs if r.get("arrived")]
        cov = sum(r.get("covered", 0) for r in rs) / len(rs)
        sp = [r["speed"] for r in rs if r.get("speed")]
        sw = [r["wobble"] for r in rs if r.get("wobble") is not None]
        lines.append("%-28s type %d %-10s %-3s runs %2d falls %2d arrived %2d covered %.1f m speed %.2f (min %.2f)%s" % (
            os.path.basename(str(key[0])), key[1], key[2], key[3], len(rs), falls, len(arr), cov,
            sum(sp) / len(sp) if sp else 0, min(sp) if sp else 0,
            " wobble %.3f" % (sum(sw) / len(sw)) if sw else ""))
    # Where the server saw the falls: per data set, type and skill, by the skill's state.
    states = {}
    for r in results:
        if r.get("gt_fell") and r["skill"] != "walk":
            key = (str(r["data"]), r["type"], r["skill"])
            by = states.setdefault(key, {})
            st = r.get("fall_state", "?")
            if st == "-" and r.get("since_end", 9) < 1.5:
                st = "end<1.5s"
            by[st] = by.get(st, 0) + 1
    hits = {}
    for r in results:
        if r["skill"] != "walk":
            h = hits.setdefault((str(r["data"]), r["type"], r["skill"]), [0, 0])
            h[0] += 1 if r.get("collisions") else 0
            h[1] += 1 if r.get("after_collision") else 0
    for key in sorted(hits):
        if hits[key][0]:
            lines.append("%-28s type %d %-10s trials with a self-collision %d, falls within 2 s after one %d" % (
                os.path.basename(key[0]), key[1], key[2], hits[key][0], hits[key][1]))
    for key in sorted(before):
        lines.append("%-28s type %d %-10s trials that ended before the skill's start (not counted above) %d" % (
            os.path.basename(key[0]), key[1], key[2], before[key]))
    for key in sorted(states):
        lines.append("%-28s type %d %-10s server falls by state: %s" % (
            os.path.basename(key[0]), key[1], key[2],
            " ".join("%s:%d" % (st, n) for st, n in sorted(states[key].items()))))
    return lines


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--types", default="0,2,4")
    ap.add_argument("--skills", default="sprint,run")
    ap.add_argument("--bearings", default="0,45,90")
    ap.add_argument("--runs", type=int, default=2)
    ap.add_argument("--data-dir", default="")
    ap.add_argument("--walk", action="store_true")
    ap.add_argument("--prefix", default="tune-nets")
    ap.add_argument("--parallel", type=int, default=3)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--jsonl", default="")
    ap.add_argument("--runner", default="")
    ap.add_argument("--walk-first", type=float, default=0.0)
    ap.add_argument("--logs", default="")
    ap.add_argument("--distance", type=float, default=10.0)
    ap.add_argument("--walk-after", action="store_true")
    ap.add_argument("--run-first", type=float, default=0.0)
    ap.add_argument("--walk-ahead", action="store_true")
    ap.add_argument("--runner-args", default="")
    a = ap.parse_args(argv)
    a.build = os.path.abspath(a.build)
    if a.walk_ahead and not a.walk_first:
        ap.error("--walk-ahead needs --walk-first")
    if a.logs:
        os.makedirs(a.logs, exist_ok=True)
    data_dirs = [("" if d == "-" else os.path.abspath(d)) for d in a.data_dir.split(",")] if a.data_dir else [""]
    # The runner replaces only the data keys of the same path: network files elsewhere in the directory would leave
    # the shipped ones in place and measure them under the directory's name.
    for d in data_dirs:
        if d and not glob.glob(os.path.join(d, "skills", "neuralEngine", "*.bin")):
            ap.error("--data-dir %s: no network files under skills/neuralEngine/ (the layout of data/)" % d)
    runners = [os.path.abspath(r) for r in a.runner.split(",")] if a.runner else [""]
    types = [int(t) for t in a.types.split(",")]
    jobs = []
    for t in types:
        if a.walk:
            jobs += [(t, "walk", 0, k) for k in range(a.runs)]
        for s in [s for s in a.skills.split(",") if s]:
            for b in [int(b) for b in a.bearings.split(",")]:
                jobs += [(t, s, b, k) for k in range(a.runs)]
    jobs = [j + (r, d) for j in jobs for r in runners for d in data_dirs]
    out = open(a.jsonl, "a") if a.jsonl else None
    results = []
    with concurrent.futures.ThreadPoolExecutor(a.parallel) as pool:
        slots = queue.Queue()
        for i in range(a.parallel):
            slots.put(i + 1)
        futs = [pool.submit(run_slot, a, slots, j) for j in jobs]
        for f in concurrent.futures.as_completed(futs):
            r = f.result()
            results.append(r)
            if out:
                out.write(json.dumps(r) + "\n")
                out.flush()
    print("\n".join(summarise(results)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
