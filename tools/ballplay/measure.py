#!/usr/bin/env python3
"""Ball-play figures on the real server (sync mode, through the shared trial harness).

    python3 tools/ballplay/measure.py SCENARIO [options]

Scenarios (our team is Left, its own goal at x = -15):
  eleven   our eleven alone after kick-off (default 120 s): ball travel, field players fallen, goals, seconds
           of play on and free kicks against us (fouls: only our team is on the pitch); --settle S gives the
           players S simulated seconds after the last connection to take their kick-off places
  half     the same for 300 s: goals
  keeper   one keeper (unum 1) of --type against --shots shots at goal from 6-10 m at 4-8 m/s,
           and the same shots on an empty goal (the control, so "stopped" counts only shots that score there;
           --control-cache FILE keeps controls by seed); per shot (--verbose): where the ball crossed the keeper's
           line relative to it, when it arrived and when the keeper went down (s after the shot), its sideways
           reach, lowest torso height and up-vector, and how long it lay; the summary's misses split the goals on
           target: the keeper still down when the shot came, touched the ball that still went in, no reaction
           (neither down nor crouched), the wrong way, down only after the ball arrived, or short of it (a
           crouch the ball passed counts here); kept_by_band: the shots on target that found it upright, kept
           and all, by where the ball crossed its line (0-0.2, 0.2-0.4, 0.4-0.6, 0.6-0.8, beyond 0.8 m from it);
           kept_by_state: the shots on target by what the keeper was doing when each came: down, on_spot
           (within 0.2 m of the guard point the shot's start gives), moving (farther: walking back, or playing
           a kept ball as a field player does) or off_spot (standing farther from it). Shots come
           --shot-gap s apart whatever the keeper is doing; --ready S instead lays each ball at rest on its
           start 6 s after the last shot and kicks it S s later, once the keeper is up and back
  match    11 v 11 (types 0,0,0,2,2,2,4,4,4,0,2 each side): field players' upright fraction and falls;
           self_collisions: each field player's self-collision the server punished (from its log: it holds the
           parts' leg or arm joints still for 1 s), which parts, and whether that player fell within 2 s
           (8 games of 9d0f57f: 3 of 136 falls followed one, all right foot against left shank)
  penalty  --n attempts: a penaltyagent taker (Left, types 0/2/4 in turn, beamed behind the ball on the centre
           spot: --taker-beam) against a teamagent keeper (uniform 1, Right, started with -shootout unless
           --keeper-not-told) in the server's penalty mode; an
           attempt ends at the first goal (a keeper leaving its area gives one too) or after --seconds (40);
           ok: the taker reached the ball and brought it into the kick zone (x >= 10, where it shoots) with no
           fall before the attempt ended; shot_ok: the first kick from the kick zone (the ball sent 1 m or more)
           went on a line into the goal mouth, the taker up until it ended; shot_at_aim: that line met the goal
           line within 0.25 m of the taker's aim point, 1 m left of the centre (5 cm inside the post);
           shot_cross_y: where the lines met it (trace y, which runs opposite to the players' y); fall_kinds: where
           falls began (the first 5 s, walking the ball up, or the kick zone: taker at x >= 9.5); by_type: the
           same figures per taker type (--taker-types); self_collisions: when the server punished the taker for
           a self-collision (from its log: it then holds the limbs' joints still for 1 s), which parts;
           --near-goal starts in play on with the taker and the ball placed just before the kick zone, 20 s:
           there type 2 fell in its kick in 9 of 22 attempts with the team's kick file, against none in 36 runner
           kicks from 0.6 and 4 m behind (the walk-kick steps' last lift can swing the right foot into the left
           shank; the penalty build's own kick file holds its landed stance through the freeze)
  kick     --n kick trials of one kick with the behaviour runner: robot beamed, ball placed at the kick's
           nominal spot by trainer command; ball distance and direction error, robot upright

Every trial uses its own network namespace tune-ball-N (--ns-prefix); at most --jobs run side by side.
--data-dir DIR is passed to every player that reads data from disk (the runner). Prints one JSON line per
trial (--verbose) and the summary; --json FILE writes everything.
"""
import argparse
import collections
import concurrent.futures
import csv
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TRIAL = os.environ.get("REALSERVER_TRIAL") or os.path.normpath(
    os.path.join(ROOT, "..", "shared", "realserver", "trial.py"))
MATCH_TYPES = [0, 0, 0, 2, 2, 2, 4, 4, 4, 0, 2]
TAKER_TYPES = [0, 2, 4]
GOAL_X = 15.0
GOAL_HALF_WIDTH = 1.05
# The taker aims 1 m left of the goal centre, 5 cm inside the post; the trace's y runs the other way round from the
# players' (a robot beamed to y = 3 shows at y = -3), so that point is at trace y = -1.
TAKER_AIM_Y = -1.0
AIM_SLACK = 0.25  # m at the goal line: a shot this close to the aim point went where the taker meant it
KICKOFF_SLACK = 20.0  # s the penalty trial runs on for a late kick-off
SHOT_SLACK = 30.0  # s the keeper trial runs on for shots the server places late
ROLL_LOSS = 1.5   # m/s of ball speed lost per metre rolled (measured: 7 m/s rolls 4.7 m)
TOUCH_NEAR = 0.7  # m from the keeper's torso within which a change of the ball's velocity counts as its touch
TOUCH_DV = 0.8    # m/s between two samples: rolling and sample noise stay below
CROUCH_Z = 0.32   # m of torso height: the keeper's crouches hold it at 0.29-0.31, standing and walking at 0.34-0.36
BANDS = (0.2, 0.4, 0.6, 0.8)  # m from the keeper where the ball crossed its line: the summary's kept_by_band edges
READY_AFTER = 6.0  # s after a shot before --ready lays the next ball: the goal pause (3 s) and kick-off are over
KICK_STEP = 0.2   # m between two samples: a ball kicked at 4 m/s or more (the slowest shot is faster)
GUARD_RADIUS = 6.5  # m: the keeper's guard points lie on this circle, centred 0.8 m less than it behind the goal line
MOVING_STEP = 0.04  # m the keeper's torso went in the 0.5 s before a shot: walking (standing sway stays below)
ON_SPOT = 0.2     # m from the guard point: the keeper is on it (its own placement stops within 0.06-0.1 and steps)
COLLISION_GAP = 0.1  # s between two logged lines of one self-collision (the server logs one every 0.02 s step)
FALL_AFTER_COLLISION = 2.0  # s: a fall this soon after a self-collision counts as following it (the freeze is 1 s)

def build_label(program):
    """A build's name in results: its folder with the folder above (/work/x/build/runner: x.build), as every CMake
    build folder is called build and two builds side by side would otherwise read as one."""
    build = os.path.dirname(os.path.abspath(program))
    return "%s.%s" % (os.path.basename(os.path.dirname(build)), os.path.basename(build))


_ns_lock = threading.Lock()
_ns_free = []


def ns_pool(prefix, base, jobs):
    _ns_free[:] = ["%s-%d" % (prefix, base + i) for i in range(jobs)]


def take_ns():
    with _ns_lock:
        return _ns_free.pop(0)


def give_ns(ns):
    with _ns_lock:
        _ns_free.append(ns)


def run_trial(args, players, seconds, kickoff=None, at=(), soccer_vars=(), extra=(), server_log=False):
    """One trial, tried again once when it made no measurement; returns (result JSON, trace rows). With server_log
    the result's "self_collisions" lists the server's self-collision lines (see self_collisions)."""
    res, rows = run_trial_once(args, players, seconds, kickoff, at, soccer_vars, extra, server_log)
    if res.get("status") == 2:
        res, rows = run_trial_once(args, players, seconds, kickoff, at, soccer_vars, extra, server_log)
    return res, rows


def self_collisions(path):
    """(game time, team index, uniform number, part, part) of every self-collision the server's log reports; the
    server holds still every joint of the parts' limbs for 1 s when it punishes one."""
    found = []
    try:
        with open(path, errors="replace") as f:
            for line in f:
                w = line.split()
                # ANALYSECOLLISIONS: Collision GTime T Team I Pl N PART PART
                if len(w) >= 10 and w[0] == "ANALYSECOLLISIONS:" and w[2] == "GTime":
                    try:
                        found.append((float(w[3]), int(w[5]), int(w[7]), w[8], w[9]))
                    except ValueError:
                        continue
    except OSError:
        pass
    return found


def collision_runs(found):
    """(game time, team, unum, "part-part") of each self-collision: the server logs an overlap at every step it
    lasts, so lines of one robot's part pair less than COLLISION_GAP apart are one collision."""
    runs, last = [], {}
    for gt, team, unum, a, b in sorted(found):
        key = (team, unum, a + "-" + b)
        if key not in last or gt - last[key] > COLLISION_GAP:
            runs.append((gt, team, unum, key[2]))
        last[key] = gt
    return runs


def field_collisions(found, players, clock):
    """[measured time, side, unum, type, "part-part", fell] per self-collision of a field player; fell: that player
    fell within FALL_AFTER_COLLISION s after it. clock: (game time, measured time) samples of the trace."""
    by_robot = {(p.get("side"), p.get("unum")): p for p in players if p.get("unum") not in (None, 1)}
    out = []
    for gt, team, unum, pair in collision_runs(found):
        p = by_robot.get(("Left" if team == 1 else "Right", unum))
        if p is None or not clock:
            continue
        t = min(clock, key=lambda c: abs(c[0] - gt))[1]
        fell = any(0 <= ft - t <= FALL_AFTER_COLLISION for ft in p.get("fall_times") or [])
        out.append([round(t, 2), p["side"], unum, p.get("robot_type"), pair, fell])
    return out


def run_trial_once(args, players, seconds, kickoff, at, soccer_vars, extra, server_log=False):
    ns = take_ns()
    try:
        with tempfile.TemporaryDirectory(prefix="ballplay-") as tmp:
            out = os.path.join(tmp, "r.json")
            trace = os.path.join(tmp, "t.csv")
            cmd = [sys.executable, TRIAL, "--sync", "--seconds", str(seconds), "--netns", ns, "--json", out,
                   "--trace", trace, "--quiet", "--players"] + list(players)
            if kickoff:
                cmd += ["--kickoff", kickoff]
            for t, sexp in at:
                cmd += ["--at", "%.3f" % t, sexp]
            for v in soccer_vars:
                cmd += ["--soccer-var", v]
            cmd += list(extra)
            d = None
            if args.run_dir:
                os.makedirs(args.run_dir, exist_ok=True)
                d = tempfile.mkdtemp(prefix="run-", dir=args.run_dir)
            elif server_log:
                d = os.path.join(tmp, "run")
            if d:
                cmd += ["--keep", "--run-dir", d]
            proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=ROOT)
            if not os.path.isfile(out):
                return {"status": proc.returncode, "error": proc.stderr[-1500:]}, []
            with open(out) as f:
                res = json.load(f)
            res["status"] = proc.returncode
            if server_log and d:
                res["self_collisions"] = self_collisions(os.path.join(d, "server.log"))
            rows = []
            if os.path.isfile(trace):
                with open(trace) as f:
                    rows = list(csv.DictReader(f))
            return res, rows
    finally:
        give_ns(ns)


def team(args, name, types, side_unums=range(1, 12)):
    return ["%s -h 127.0.0.1 -p 3100 -u %d -r %d -t %s" % (args.teamagent, u, types[u - 1], name)
            for u in side_unums]


def series(rows, obj):
    return [(float(r["t"]), float(r["x"]), float(r["y"]), float(r["z"]),
             float(r["up_z"]) if r["up_z"] else None, r["play_mode"]) for r in rows if r["object"] == obj]


def field_falls(res, side="Left"):
    players = [p for p in res.get("players", []) if p.get("side") == side and p.get("unum") not in (None, 1)]
    return sum(1 for p in players if p.get("falls", 0) > 0), players


def goals_for(res, side="Left"):
    g = res.get("game", {})
    return g.get("score_left" if side == "Left" else "score_right", 0) or 0


# ---------------------------------------------------------------- scenarios

def write_trace(path, rows):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w") as f:
        w = csv.writer(f)
        w.writerow(["t", "object", "x", "y", "z", "up_z", "play_mode", "game_time"])
        for r in rows:
            w.writerow([r[k] for k in ("t", "object", "x", "y", "z", "up_z", "play_mode", "game_time")])


def mode_seconds(rows):
    """Seconds spent in each play mode and the play modes in the order entered, from the trace."""
    spent, order, last = {}, [], None
    for t, _, _, _, _, mode in series(rows, "ball"):
        if last is not None:
            spent[last[1]] = spent.get(last[1], 0.0) + t - last[0]
        if not order or order[-1] != mode:
            order.append(mode)
        last = (t, mode)
    return {m: round(v, 2) for m, v in spent.items()}, order


def eleven(args, seconds, k=0):
    extra = ["--settle", str(args.settle)] if args.settle is not None else []
    res, rows = run_trial(args, team(args, "Alpha", MATCH_TYPES), seconds, kickoff="Left", extra=extra)
    fallen, players = field_falls(res)
    ball = res.get("ball", {})
    if args.trace_dir:
        write_trace(os.path.join(args.trace_dir, "%s-%d.csv" % (args.scenario, k)), rows)
    first = sorted(p["fall_times"][0] for p in players if p.get("fall_times"))
    spent, order = mode_seconds(rows)
    return {"status": res.get("status"), "ball_travel": ball.get("distance_xy"),
            "ball_final": ball.get("final_pos"), "field_fallen": fallen, "field_players": len(players),
            "first_falls": first, "goals": goals_for(res), "conceded": goals_for(res, "Right"),
            "play_on_seconds": spent.get("PlayOn", 0.0),
            # a free kick to the other side: with only our team on the pitch, a foul of ours
            "free_kicks_against": sum(1 for m in order if m in ("free_kick_right", "direct_free_kick_right")),
            "modes": order, "mode_seconds": spent, "errors": res.get("errors")}


def shot_list(n, seed):
    rnd = random.Random(seed)
    shots = []
    for _ in range(n):
        d = rnd.uniform(6, 10)
        ang = math.radians(rnd.uniform(-35, 35))
        sx, sy = -GOAL_X + d * math.cos(ang), d * math.sin(ang)
        ty = rnd.uniform(-0.8, 0.8)
        dx, dy = -GOAL_X - sx, ty - sy
        n_ = math.hypot(dx, dy)
        v = rnd.uniform(4, 8) + ROLL_LOSS * n_
        shots.append((sx, sy, v * dx / n_, v * dy / n_, v))
    return shots


def keeper_timeline(shots, gap, ready, mirror):
    """The trainer commands of a keeper trial, the shots' planned times and the seconds each shot is watched.
    Without ready each shot is placed with its velocity gap s after the last, whatever the keeper is doing; with
    ready (s) the ball is first laid at rest on the shot's start READY_AFTER s after the last shot (the first
    shot's 1 s after the kick-off), so that the keeper is up and on the guard point that ball gives, and kicked
    from there ready s later."""
    at, times = [], []
    t = 1.0 if ready else 4.0
    for k, (sx, sy, vx, vy, _) in enumerate(shots):
        if ready:
            at.append((t, "(playMode PlayOn)"))
            at.append((t, "(ball (pos %.3f %.3f 0.042) (vel 0 0 0))" % (mirror * sx, sy)))
            t += ready
        else:
            at.append((t - 0.5, "(playMode PlayOn)"))
        at.append((t, "(ball (pos %.3f %.3f 0.042) (vel %.3f %.3f 0))" % (mirror * sx, sy, mirror * vx, vy)))
        times.append(t)
        t += READY_AFTER if ready else gap
    return at, times, (READY_AFTER - 0.2 if ready else gap - 0.6)


def keeper_trial(args, robot_type, shots, with_keeper):
    # the control shoots the mirrored shots at the other, empty goal
    m = 1 if with_keeper else -1
    at, times, watch = keeper_timeline(shots, args.shot_gap, args.ready, m)
    # the server may take the trainer commands many seconds late (seen: 17-24 s under load): the trial runs on
    # for the late shots, and each shot is timed from when the ball was seen placed
    seconds = times[-1] + watch + 0.6 + SHOT_SLACK
    players = ["%s -h 127.0.0.1 -p 3100 -u 1 -r %d -t Alpha" % (args.teamagent, robot_type)]
    res, rows = run_trial(args, players, seconds, kickoff="Left", at=at,
                          soccer_vars=["NotStandingMaxTime=1000"])
    if args.trace_dir and with_keeper:
        write_trace(os.path.join(args.trace_dir, "keeper-t%d-s%d.csv" % (robot_type, args.seed)), rows)
    ball = series(rows, "ball")
    places = [(m * sx, sy) for (sx, sy, _, _, _) in shots]
    starts = shot_starts(ball, places, laid=bool(args.ready))
    outcome = []
    for k, t0 in enumerate(starts):
        if t0 is None:
            outcome.append(None)  # never placed: counts neither way
            continue
        t1 = t0 + watch
        later = [t for t in starts[k + 1:] if t is not None]
        if later:
            t1 = min(t1, later[0] - 0.1)
        goal = False
        for (t, x, y, z, _, pm) in ball:
            if t0 + 0.2 <= t <= t1 and (m * x < -GOAL_X - 0.05 and abs(y) < GOAL_HALF_WIDTH or "Goal" in pm):
                goal = True
                break
        outcome.append(goal)
    kp = [p for p in res.get("players", [])]
    out = {"status": res.get("status"), "goals": outcome, "errors": res.get("errors")}
    if with_keeper and kp:
        p = kp[0]
        keeper = series(rows, "Left-1")
        out.update({"falls": p.get("falls"), "getup_seconds": p.get("getup_seconds"),
                    "upright_at_end": p.get("upright_at_end"), "seconds_upright": p.get("seconds_upright"),
                    "shot_starts": starts,
                    "per_shot": [None if t0 is None else shot_detail(ball, keeper, t0, watch, places[k])
                                 for k, t0 in enumerate(starts)]})
    return out


def shot_starts(ball, places, laid=False):
    """When each shot's ball was seen placed: the first jump of 1 m or more between two samples that lands
    within 0.8 m of the shot's start (the ball moves up to 0.3 m a sample), after the previous shot's. laid: the
    ball was laid at rest there first (--ready), and the shot starts at the first sample after that jump that shows
    it moved KICK_STEP or more."""
    starts, after = [], 0.0
    for (px, py) in places:
        t0, placed = None, False
        for a, b in zip(ball, ball[1:]):
            if b[0] < after:
                continue
            step = math.hypot(b[1] - a[1], b[2] - a[2])
            if not placed:
                placed = step >= 1.0 and math.hypot(b[1] - px, b[2] - py) < 0.8
                if placed and not laid:
                    t0 = b[0]
                    break
            elif step >= KICK_STEP and math.hypot(a[1] - px, a[2] - py) < 0.8:
                t0 = b[0]
                break
        starts.append(t0)
        if t0 is not None:
            after = t0 + 1.0
    return starts


def guard_point(ball):
    """The keeper's guard point for a ball at (x, y) outside the guard circle, as every shot's start is (the
    keeper's decision's rule): where the ball's line to the goal centre meets the circle in front of the goal
    mouth, then within y +-1.2 and x >= -14.8. Inside the circle the keeper follows the ball: the ball itself."""
    cx, r = -GOAL_X - GUARD_RADIUS + 0.8, GUARD_RADIUS
    bx, by = ball
    fx, fy = bx - cx, by
    gx, gy = bx, by
    n = math.hypot(-GOAL_X - bx, by)
    if math.hypot(fx, fy) >= r and n > 0:
        ux, uy = (-GOAL_X - bx) / n, -by / n
        # ball + s u on the circle: s*s + 2 b s + c = 0
        b = fx * ux + fy * uy
        disc = b * b - (fx * fx + fy * fy - r * r)
        gx, gy = -GOAL_X, 0.0
        if disc >= 0:
            near, far = -b - math.sqrt(disc), -b + math.sqrt(disc)
            gx, gy = bx + near * ux, by + near * uy
            if gx < -GOAL_X:
                gx, gy = bx + far * ux, by + far * uy
    return max(gx, -GOAL_X + 0.2), min(max(gy, -1.2), 1.2)


def keeper_state(keeper, t0, place):
    """What the keeper was doing when the shot came, and its distance from the guard point that the shot's start
    gives: down (the harness's fallen test), on_spot (within ON_SPOT of that point, standing or stepping),
    moving (farther, its torso went MOVING_STEP or more in the last 0.5 s: walking back, or playing a kept ball)
    or off_spot (farther, standing)."""
    before = [r for r in keeper if r[0] <= t0]
    if not before:
        return None, None
    k = before[-1]
    g = guard_point(place)
    off = math.hypot(k[1] - g[0], k[2] - g[1])
    if not upright(k[3], k[4]):
        return "down", off
    if off <= ON_SPOT:
        return "on_spot", off
    past = [r for r in before if r[0] >= t0 - 0.5]
    moved = math.hypot(past[-1][1] - past[0][1], past[-1][2] - past[0][2])
    return ("moving" if moved >= MOVING_STEP else "off_spot"), off


def upright(z, up):
    # the harness's fallen test
    return up is not None and up >= 0.6 and z >= 0.25


def dove(p):
    """The keeper went down tipped over and sideways for this shot (from upright: not still lying)."""
    return (p["down"] or 0) > 0 and (p["up_z_min"] if p["up_z_min"] is not None else 1) < 0.5 and abs(p["lateral"]) > 0.2


def shot_detail(ball, keeper, t0, watch, place):
    """Where one shot crossed the keeper's line, what the keeper did and when, how long it lay, and its state when
    the shot came (keeper_state). watch: the seconds after the shot that count."""
    before = [r for r in keeper if r[0] <= t0]
    if not before or not ball:
        return None
    _, kx, ky = before[-1][:3]
    window = [b for b in ball if t0 + 0.05 <= b[0] <= t0 + watch]
    arrive, cross_y = None, None
    for a, b in zip(window, window[1:]):
        if a[1] > kx >= b[1]:
            f = (a[1] - kx) / (a[1] - b[1]) if a[1] != b[1] else 0.0
            arrive, cross_y = a[0] + f * (b[0] - a[0]), a[2] + f * (b[2] - a[2])
            break
    mine = [r for r in keeper if t0 <= r[0] <= t0 + watch]
    down = next((r[0] for r in mine if not upright(r[3], r[4])), None)
    # lateral reach toward the side of the ball's crossing (or the larger reach if it never crossed)
    early = [r for r in mine if r[0] <= (arrive or t0 + 2.5) + 0.3]
    reach = [r[2] - ky for r in early]
    lat = max(reach, key=abs) if reach else 0.0
    # a crouch lowers the torso upright, a dive tips it
    low = min((r[3] for r in early), default=None)
    tilt = min((r[4] for r in early if r[4] is not None), default=None)
    # the ball changed its velocity by more than rolling does while it was near the keeper's torso
    touched = False
    for a, b, c in zip(window, window[1:], window[2:]):
        if b[1] <= -GOAL_X or b[0] <= a[0] or c[0] <= b[0]:
            continue
        k = min(mine or before, key=lambda r: abs(r[0] - b[0]))
        if math.hypot(b[1] - k[1], b[2] - k[2]) < TOUCH_NEAR and math.hypot(
                (c[1] - b[1]) / (c[0] - b[0]) - (b[1] - a[1]) / (b[0] - a[0]),
                (c[2] - b[2]) / (c[0] - b[0]) - (b[2] - a[2]) / (b[0] - a[0])) > TOUCH_DV:
            touched = True
            break
    state, off = keeper_state(keeper, t0, place)
    up_again = None
    if down is not None:
        run = 0.0
        for r in (r for r in keeper if r[0] > down):
            run = run + 0.04 if upright(r[3], r[4]) else 0.0
            if run >= 0.2:
                up_again = round(r[0] - run - down, 2)
                break
    return {"keeper_y": round(ky, 2), "cross_y": None if cross_y is None else round(cross_y - ky, 2),
            "arrive": None if arrive is None else round(arrive - t0, 2),
            "down": None if down is None else round(down - t0, 2), "lateral": round(lat, 2),
            "torso_z_min": None if low is None else round(low, 2), "up_z_min": None if tilt is None else round(tilt, 2),
            "up_after": up_again, "up_at_shot": upright(before[-1][3], before[-1][4]), "touched": touched,
            "state": state, "guard_off": None if off is None else round(off, 2)}


def miss_kind(p):
    """Why a shot on target went in: the keeper was still down when it came, touched it and it still went in, did
    not react (no crouch, no fall), went the wrong way, went down after the ball had arrived, or did not reach."""
    if p is None:
        return "unknown"
    if not p["up_at_shot"]:
        return "down_at_shot"
    if p["touched"]:
        return "touched_in"
    crouched = (p["torso_z_min"] or 1) < CROUCH_Z and (p["up_z_min"] if p["up_z_min"] is not None else 1) >= 0.5
    if p["down"] is None and not crouched:
        return "no_reaction"
    if p["cross_y"] is not None and abs(p["lateral"]) > 0.1 and p["lateral"] * p["cross_y"] < 0:
        return "wrong_side"
    if p["down"] is not None and p["arrive"] is not None and p["down"] > p["arrive"] - 0.05:
        return "too_late"
    return "short_reach"


def kept_by_band(kt, on_target):
    """Shots on target that found the keeper upright, by how far from it the ball crossed its line: [kept, shots]
    per band (edges BANDS, the last open)."""
    bands = [[0, 0] for _ in range(len(BANDS) + 1)]
    per_shot = kt.get("per_shot") or []
    for i in on_target:
        p = per_shot[i] if i < len(per_shot) else None
        if p is None or not p["up_at_shot"] or p["cross_y"] is None or kt["goals"][i] is None:
            continue
        b = bands[sum(1 for e in BANDS if abs(p["cross_y"]) >= e)]
        b[0] += 0 if kt["goals"][i] else 1
        b[1] += 1
    return bands


def kept_by_state(kt, on_target):
    """Shots on target by the keeper's state when they came (keeper_state): {state: [kept, shots]}."""
    out = {}
    per_shot = kt.get("per_shot") or []
    for i in on_target:
        p = per_shot[i] if i < len(per_shot) else None
        if p is None or kt["goals"][i] is None:
            continue
        c = out.setdefault(p.get("state") or "unknown", [0, 0])
        c[0] += 0 if kt["goals"][i] else 1
        c[1] += 1
    return out


def penalty_trial(args, k):
    # A shoot-out: the server's penalty mode (a direct kick-off; the keeper must stay in its area), the ball on
    # the centre spot, the taker beamed behind it by its start-up option; the taker connects first, so its team
    # is Left; the keeper is uniform 1 of the Right team at its own start place.
    beam = "" if args.taker_beam == "none" else " -b " + args.taker_beam
    # the keeper is told of the shoot-out (the server does not tell its players); a build without the option
    # skips the word
    told = "" if args.no_penalty_mode or args.keeper_not_told else " -shootout"
    taker_type = args.taker_types[k % len(args.taker_types)]
    players = ["%s -h 127.0.0.1 -p 3100 -u 2 -r %d -t Alpha%s" % (args.penaltyagent, taker_type, beam),
               "%s -h 127.0.0.1 -p 3100 -u 1 -r %d -t Beta%s" % (args.teamagent, TAKER_TYPES[(k + 1) % 3], told)]
    mode = [] if args.no_penalty_mode else ["PenaltyShootout=true"]
    at = []
    if args.near_goal:
        # play on at once, the taker 1.2 m behind the ball placed 0.4 m before the kick zone (the trainer's move
        # heading runs 90 degrees off the players': -90 faces the opponent's goal)
        at = [(0.2, "(playMode PlayOn)"), (0.4, "(agent (unum 2) (team Left) (move 8.4 0.3 0.4 -90))"),
              (0.4, "(ball (pos 9.6 0.3 0.042) (vel 0 0 0))")]
    # the kick-off command can take effect seconds late (seen: up to 17 s under load): the trial runs on, and
    # the attempt's time counts from the kick-off
    seconds = args.seconds or (20 if args.near_goal else 40)
    res, rows = run_trial(args, players, seconds + KICKOFF_SLACK, kickoff="Left", at=at, soccer_vars=mode,
                          server_log=True)
    if args.trace_dir:
        write_trace(os.path.join(args.trace_dir, "penalty-%d.csv" % k), rows)
    ball = series(rows, "ball")
    # placed near the goal, the attempt starts with play on (the trainer's commands can come late too)
    k0 = next((b[0] for b in ball if (b[5] == "PlayOn" if args.near_goal else b[5] != "BeforeKickOff")), None)
    if k0 is None:
        return {"status": res.get("status"), "error": "no kick-off", "taker_type": taker_type,
                "reach_t": None, "ball_max_x": 0,
                "kick_zone_t": None, "ball_in_goal_t": None, "end_t": None, "falls": 0, "fall_times": [],
                "kicked": False, "goal": False, "ok": False, "keeper_out_t": None, "errors": res.get("errors")}
    rows = [dict(r, t="%.3f" % (float(r["t"]) - k0)) for r in rows if float(r["t"]) >= k0]
    ball = series(rows, "ball")
    taker = series(rows, "Left-2")
    bt = {round(b[0], 2): b for b in ball}
    reach = None
    for (t, x, y, z, up, pm) in taker:
        b = bt.get(round(t, 2))
        if b and math.hypot(b[1] - x, b[2] - y) < 0.3:
            reach = t
            break
    # the attempt ends at the first goal (the keeper leaving its area also gives one) or after its seconds
    end, how = next(((b[0], b[5]) for b in ball if b[5].startswith("Goal") and b[0] <= seconds),
                    (float(seconds), None))
    ball = [b for b in ball if b[0] <= end]
    bx0 = ball[0][1] if ball else 0
    best = max((b[1] for b in ball), default=0)
    # the kick zone starts 5 m before the goal line: where the taker shoots
    zone = next((b[0] for b in ball if b[1] >= 10.0), None)
    shot_in = next((b[0] for b in ball if b[1] > GOAL_X and abs(b[2]) < GOAL_HALF_WIDTH), None)
    # where the server's shoot-out rule looks: the keeper's torso in front of its penalty area or beside it
    keeper_out = next((r[0] for r in series(rows, "Right-1")
                       if r[0] <= end and r[5] != "BeforeKickOff" and (r[1] < GOAL_X - 1.8 or abs(r[2]) > 3.0)), None)
    tp = next((p for p in res.get("players", []) if p.get("robot") == "Left-2"), {})
    falls = [round(t - k0, 3) for t in tp.get("fall_times") or [] if k0 <= t < end + k0]
    kicked = best - bx0 > 1.0
    ok = reach is not None and reach < end and zone is not None and not falls
    # where each fall began: the first 5 s, while walking the ball up, or in the kick zone (taker at x >= 9.5)
    at = {round(r[0], 2): r for r in taker}
    fall_kinds = []
    for f in falls:
        r = at.get(round(f, 2)) or min(taker, key=lambda r: abs(r[0] - f), default=None)
        fall_kinds.append("start" if f < 5 else "kick zone" if r is not None and r[1] >= 9.5 else "walking the ball")
    # the first kick from the kick zone: the ball sent 1 m or more at 1 m/s or faster
    kicks = [m for m in ball_moves(ball) if m[1] >= 9.8 and m[0] < end and m[6] >= 1.0 and
             math.hypot(m[4] - m[1], m[5] - m[2]) >= 1.0]
    shot = kicks[0] if kicks else None
    shot_toward = shot is not None and toward_goal(shot[1], shot[2], shot[4], shot[5])
    up_at_shot = shot is not None and not [f for f in falls if f <= shot[3]]
    shot_ok = reach is not None and shot_toward and up_at_shot
    cross = None if shot is None else goal_line_crossing(shot[1], shot[2], shot[4], shot[5])
    collided = taker_collisions(res.get("self_collisions") or [], rows, end)
    # the kick went where the taker aimed, though that point is so near the post that half such lines pass it
    shot_at_aim = reach is not None and up_at_shot and cross is not None and abs(cross - TAKER_AIM_Y) <= AIM_SLACK
    return {"shot": None if shot is None else [round(v, 2) for v in shot], "shot_toward_goal": shot_toward,
            "shot_ok": shot_ok, "shot_cross_y": None if cross is None else round(cross, 2),
            "shot_at_aim": shot_at_aim, "taker_type": taker_type, "kicks_from_zone": len(kicks),
            "ball_end": [round(v, 2) for v in ball[-1][1:3]] if ball else None,
            "status": res.get("status"), "reach_t": reach, "ball_max_x": best, "kick_zone_t": zone,
            "ball_in_goal_t": shot_in, "end_t": end, "kickoff_t": k0, "falls": len(falls),
            "fall_times": falls, "fall_kinds": fall_kinds, "falls_in_trial": tp.get("falls"), "kicked": kicked, "goal": how == "Goal_Left",
            "ok": ok, "keeper_out_t": keeper_out, "self_collisions": collided, "errors": res.get("errors")}


def taker_collisions(found, rows, end):
    """[attempt time, "part-part"] of each run of the taker's self-collisions (Left is the server's team 1) up to
    end: the rows' times count from the attempt's start, the log's from the game's."""
    clock = [(float(r["game_time"]), float(r["t"])) for r in rows if r["object"] == "Left-2" and r["game_time"]]
    runs = []
    for gt, team, unum, pair in collision_runs(found):
        if team != 1 or unum != 2 or not clock:
            continue
        t = min(clock, key=lambda c: abs(c[0] - gt))[1]
        if 0 <= t <= end:
            runs.append([round(t, 2), pair])
    return runs


def penalty_summary(trials):
    def count(test):
        return sum(1 for t in trials if test(t))
    return {"attempts": len(trials), "ok": count(lambda t: t["ok"]),
            "reached": count(lambda t: t["reach_t"] is not None), "no_fall": count(lambda t: t["falls"] == 0),
            "kicked": count(lambda t: t["kicked"]), "kick_zone": count(lambda t: t["kick_zone_t"] is not None),
            "ball_in_goal": count(lambda t: t["ball_in_goal_t"] is not None), "goals": count(lambda t: t["goal"]),
            "keeper_out": count(lambda t: t["keeper_out_t"] is not None), "shot": count(lambda t: t.get("shot")),
            "shot_toward_goal": count(lambda t: t.get("shot_toward_goal")),
            "shot_ok": count(lambda t: t.get("shot_ok")), "shot_at_aim": count(lambda t: t.get("shot_at_aim")),
            "self_collided": count(lambda t: t.get("self_collisions")),
            "fall_kinds": dict(collections.Counter(k for t in trials for k in t.get("fall_kinds") or [])),
            "shot_cross_y": sorted(t["shot_cross_y"] for t in trials if t.get("shot_cross_y") is not None)}


def ball_moves(ball, still=0.005, quiet=0.4):
    """The ball's runs between rests: (start t, start x, start y, end t, end x, end y, peak speed)."""
    moves, cur, calm = [], None, 0.0
    for a, b in zip(ball, ball[1:]):
        dt = b[0] - a[0]
        if dt <= 0 or dt > 0.5:
            continue
        step = math.hypot(b[1] - a[1], b[2] - a[2])
        if step > 2.0:  # a placement, not a roll
            cur = None
            continue
        if cur is None:
            if step > 2 * still:
                cur, calm = [a[0], a[1], a[2], b[0], b[1], b[2], step / dt], 0.0
            continue
        cur[3:6] = b[0], b[1], b[2]
        cur[6] = max(cur[6], step / dt)
        calm = calm + dt if step < still else 0.0
        if calm >= quiet:
            moves.append(tuple(cur))
            cur = None
    if cur is not None:
        moves.append(tuple(cur))
    return moves


def goal_line_crossing(x0, y0, x1, y1):
    """Where the line the ball took, carried on, meets the goal line (its y); None when it runs away from it."""
    if x1 - x0 <= 0:
        return None
    return y0 + (y1 - y0) * (GOAL_X - x0) / (x1 - x0)


def toward_goal(x0, y0, x1, y1):
    """The line the ball took, carried on to the goal line, passes between the posts."""
    y = goal_line_crossing(x0, y0, x1, y1)
    return y is not None and abs(y) < GOAL_HALF_WIDTH


def match_trial(args, seconds):
    players = team(args, "Alpha", MATCH_TYPES) + team(args, "Beta", MATCH_TYPES)
    res, rows = run_trial(args, players, seconds, kickoff="Left", server_log=True)
    meas = res.get("seconds_measured") or seconds
    field = [p for p in res.get("players", []) if p.get("unum") not in (None, 1)]
    up = sum(p.get("seconds_upright", 0) for p in field)
    clock = [(float(r["game_time"]), float(r["t"])) for r in rows if r["object"] == "Left-2" and r["game_time"]]
    collided = field_collisions(res.get("self_collisions") or [], field, clock)
    return {"status": res.get("status"), "upright_fraction": up / (len(field) * meas) if field else None,
            "field_players": len(field), "falls": sum(p.get("falls", 0) for p in field),
            "self_collisions": collided, "falls_after_self_collision": sum(1 for c in collided if c[5]),
            "score": [goals_for(res), goals_for(res, "Right")], "ball_travel": res.get("ball", {}).get("distance_xy"),
            "errors": res.get("errors")}


def kick_trial(args, k):
    # robot at (-3, 0) facing +x; the ball at the kick's nominal spot in front of the kicking foot
    bx, by = args.ball_x, args.ball_y
    rx, ry = -3.0, 0.0
    extra = " --data-dir %s" % args.data_dir if args.data_dir else ""
    # the trial ends the runner: the robot keeps standing (or lying) after the kick until then
    runner = ("%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b %.2f %.2f 0%s --wait-play-on --behaviour %s --seconds %.1f --log -"
              % (args.runner, args.type, rx, ry, extra, args.behaviour, args.kick_seconds + 10))
    t_ball = args.ball_at
    at = [(t_ball, "(ball (pos %.3f %.3f 0.042) (vel 0 0 0))" % (rx + bx, ry + by))]
    res, rows = run_trial(args, [runner], args.kick_seconds + 1.5, kickoff="Left", at=at,
                          soccer_vars=["NotStandingMaxTime=1000", "BeamNoiseXY=0", "BeamNoiseAngle=0"])
    ball = series(rows, "ball")
    placed = [b for b in ball if b[0] >= t_ball and math.hypot(b[1] - rx - bx, b[2] - ry - by) < 0.05]
    if not placed:
        return {"status": res.get("status"), "error": "ball never placed", "errors": res.get("errors")}
    b0, b1 = placed[0], ball[-1]
    dx, dy = b1[1] - b0[1], b1[2] - b0[2]
    dist = math.hypot(dx, dy)
    heading = math.degrees(math.atan2(dy, dx))
    err = abs((heading - args.aim + 180) % 360 - 180) if dist > 0.2 else 180.0
    p = res.get("players", [{}])[0]
    me = series(rows, "Left-1")
    at_ball = [r for r in me if r[0] >= b0[0]]
    return {"status": res.get("status"), "distance": dist, "direction": heading, "dir_error": err,
            "falls": p.get("falls"), "fall_times": p.get("fall_times"), "ball_placed": b0[:4],
            "robot_at_placing": at_ball[0][:5] if at_ball else None, "errors": res.get("errors")}


def median(v):
    v = sorted(v)
    return None if not v else (v[len(v) // 2] if len(v) % 2 else 0.5 * (v[len(v) // 2 - 1] + v[len(v) // 2]))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("scenario", choices=["eleven", "half", "keeper", "match", "penalty", "kick"])
    ap.add_argument("--n", type=int, default=1, help="trials")
    ap.add_argument("--seconds", type=float)
    ap.add_argument("--type", type=int, default=0)
    ap.add_argument("--shots", type=int, default=10)
    ap.add_argument("--shot-gap", type=float, default=8.0)
    ap.add_argument("--ready", type=float, default=0.0,
                    help="keeper: lay each shot's ball at rest on its start %g s after the last shot and kick it "
                         "this many s later, so that the keeper is up and on its guard point (0: place each shot "
                         "with its velocity --shot-gap s after the last)" % READY_AFTER)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--ns-prefix", default="tune-ball")
    ap.add_argument("--ns-base", type=int, default=1, help="first namespace number")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--data-dir")
    ap.add_argument("--runner", help="kick: the runner program (default BUILD/runner)")
    ap.add_argument("--behaviour", help="kick: behaviour key, %%d for the robot type")
    ap.add_argument("--ball-x", type=float, default=0.2, help="kick: ball ahead of the torso (m)")
    ap.add_argument("--ball-y", type=float, default=-0.05, help="kick: ball to the left (m)")
    ap.add_argument("--aim", type=float, default=0.0, help="kick: intended direction (deg)")
    ap.add_argument("--ball-at", type=float, default=0.5)
    ap.add_argument("--kick-seconds", type=float, default=5.0)
    ap.add_argument("--taker-beam", default="-0.5 0 0",
                    help="penalty: the taker's start-up beam 'x y heading' (none: its formation place)")
    ap.add_argument("--taker-types", type=lambda v: [int(t) for t in v.split(",")], default=TAKER_TYPES,
                    help="penalty: the takers' robot types in turn (default 0,2,4)")
    ap.add_argument("--near-goal", action="store_true",
                    help="penalty: start in play on with the taker and the ball placed just before the kick zone "
                         "(x 8.4 and 9.6): the shot and its kick stances in 20 s")
    ap.add_argument("--keeper-not-told", action="store_true",
                    help="penalty: start the keeper without -shootout")
    ap.add_argument("--no-penalty-mode", action="store_true",
                    help="penalty: a plain kick-off instead, so the keeper may leave its area and contest the ball")
    ap.add_argument("--control-cache", help="keeper: JSON file keeping the empty-goal controls by seed")
    ap.add_argument("--run-dir", help="keep every trial's server and player logs under here")
    ap.add_argument("--trace-dir", help="eleven/half/keeper/penalty: keep each trial's trace here")
    ap.add_argument("--settle", type=float,
                    help="eleven/half: simulated seconds between the last connection and the kick-off (the "
                         "harness default is 1 s, too short for the players to take their kick-off places)")
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--json")
    args = ap.parse_args()
    args.teamagent = os.path.join(args.build, "teamagent")
    args.penaltyagent = os.path.join(args.build, "penaltyagent")
    args.runner = args.runner or os.path.join(args.build, "runner")
    ns_pool(args.ns_prefix, args.ns_base, args.jobs)
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    s = args.scenario
    summary = {}
    if s in ("eleven", "half"):
        secs = args.seconds or (120 if s == "eleven" else 300)
        trials = list(pool.map(lambda k: eleven(args, secs, k), range(args.n)))
        summary = {"seconds": secs, "ball_travel": [t["ball_travel"] for t in trials],
                   "field_fallen": [t["field_fallen"] for t in trials], "goals": [t["goals"] for t in trials],
                   "conceded": [t["conceded"] for t in trials],
                   "play_on_seconds": [t["play_on_seconds"] for t in trials],
                   "free_kicks_against": [t["free_kicks_against"] for t in trials]}
    elif s == "keeper":
        shots = shot_list(args.shots, args.seed)
        # the control depends only on the shots: --control-cache keeps it between runs
        key = ("seed%d-shots%d-ready%g" % (args.seed, args.shots, args.ready) if args.ready else
               "seed%d-shots%d-gap%g-placed" % (args.seed, args.shots, args.shot_gap))
        cache = {}
        if args.control_cache and os.path.isfile(args.control_cache):
            with open(args.control_cache) as f:
                cache = json.load(f)
        futs = [pool.submit(keeper_trial, args, args.type, shots, True)]
        if key not in cache:
            futs.append(pool.submit(keeper_trial, args, args.type, shots, False))
        kt = futs[0].result()
        ct = futs[1].result() if len(futs) > 1 else cache[key]
        if args.control_cache and key not in cache and ct.get("status") == 0:
            cache[key] = ct
            with open(args.control_cache, "w") as f:
                json.dump(cache, f)
        trials = [kt, ct]
        on_target = [i for i, g in enumerate(ct["goals"]) if g]
        stopped = [i for i in on_target if kt["goals"][i] is False]
        ups = kt.get("getup_seconds") or []
        # a fall without a get-up to its end counts as a slow one
        slow = [g for g in ups if g is None or g > 5] + [None] * max(0, (kt.get("falls") or 0) - len(ups))
        # after a goal the keeper is beamed upright: what counts is how long it lies after a dive that kept it out
        dives = [p for i, p in enumerate(kt.get("per_shot") or []) if p and i in stopped and dove(p)]
        summary = {"type": args.type, "shots": len(shots), "on_target": len(on_target), "stopped": len(stopped),
                   "conceded": sum(1 for g in kt["goals"] if g),
                   "placed": sum(1 for a, b in zip(kt["goals"], ct["goals"]) if a is not None and b is not None), "keeper_falls": kt.get("falls"),
                   "getup_seconds": kt.get("getup_seconds"), "getups_over_5s": len(slow),
                   "up_after_stopping_dives": [p["up_after"] for p in dives],
                   "misses": dict(collections.Counter(miss_kind((kt.get("per_shot") or [None] * len(shots))[i])
                                                      for i in on_target if kt["goals"][i])),
                   "kept_by_band": kept_by_band(kt, on_target),
                   "kept_by_state": kept_by_state(kt, on_target),
                   "upright_at_end": kt.get("upright_at_end")}
    elif s == "match":
        secs = args.seconds or 120
        trials = list(pool.map(lambda k: match_trial(args, secs), range(args.n)))
        summary = {"seconds": secs, "upright_fraction": [t["upright_fraction"] for t in trials],
                   "falls": [t["falls"] for t in trials],
                   "self_collisions": [len(t["self_collisions"]) for t in trials],
                   "falls_after_self_collision": [t["falls_after_self_collision"] for t in trials]}
    elif s == "penalty":
        trials = list(pool.map(lambda k: penalty_trial(args, k), range(args.n)))
        summary = penalty_summary(trials)
        summary["by_type"] = {str(ty): penalty_summary([t for t in trials if t.get("taker_type") == ty])
                              for ty in sorted(set(args.taker_types))}
    else:
        if not args.behaviour:
            ap.error("kick needs --behaviour")
        trials = list(pool.map(lambda k: kick_trial(args, k), range(args.n)))
        good = [t for t in trials if "distance" in t]
        summary = {"behaviour": args.behaviour, "type": args.type, "trials": len(trials),
                   "upright": sum(1 for t in good if t["falls"] == 0),
                   "mean_distance": sum(t["distance"] for t in good) / len(good) if good else None,
                   "median_dir_error": median([t["dir_error"] for t in good])}
    if args.verbose:
        for t in trials:
            print(json.dumps(t))
    print(json.dumps({"scenario": s, **summary}))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"scenario": s, "summary": summary, "trials": trials}, f, indent=1)


if __name__ == "__main__":
    main()
