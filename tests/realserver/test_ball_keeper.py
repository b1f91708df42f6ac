"""The keeper (uniform 1, robot type 0) alone in its goal against three shots placed by trainer command from 7 m:
at its left post, at its right post and straight at it, 8 s apart, each reaching the goal line at about 6 m/s.
The keeper must play to the end and stay in its goal area. Saves and how far it reaches toward each shot are
printed, not asserted (they vary too much between runs today); the tuning tool (tools/ballplay/measure.py keeper)
measures them over ten shots."""
import csv
import os
import tempfile

import realserver as rs

GAP = 8.0
FIRST = 4.0
# (start x, start y, target y at the goal line x = -15); 16.5 m/s at the start is about 6 m/s at the line
SHOTS = [(-8.0, 0.3, 0.75), (-8.0, -0.3, -0.75), (-8.0, 0.0, 0.0)]
SPEED = 16.5

rs.require_server()
checks = rs.Checks("realserver_ball_keeper")
at = []
for k, (sx, sy, ty) in enumerate(SHOTS):
    t0 = FIRST + k * GAP
    dx, dy = -15.0 - sx, ty - sy
    n = (dx * dx + dy * dy) ** 0.5
    at.append((t0 - 0.5, "(playMode PlayOn)"))
    at.append((t0, "(ball (pos %.2f %.2f 0.042) (vel %.3f %.3f 0))" % (sx, sy, SPEED * dx / n, SPEED * dy / n)))
with tempfile.TemporaryDirectory(prefix="keeper-") as tmp:
    trace = os.path.join(tmp, "trace.csv")
    result = rs.run_trial("t-ball-1", [rs.player(1, 0)], FIRST + len(SHOTS) * GAP, kickoff="Left", at=at,
                          soccer_vars=["NotStandingMaxTime=1000"], extra=["--trace", trace])
    with open(trace) as f:
        rows = list(csv.DictReader(f))
keeper = [r for r in rows if r["object"] == "Left-1"]
ball = [r for r in rows if r["object"] == "ball"]
p = result["players"][0]
checks.expect(p["connected"] and p["running_at_end"], "the keeper did not play to the end")


def at_time(samples, t):
    return min(samples, key=lambda r: abs(float(r["t"]) - t)) if samples else None


saves = 0
figures = []
for k, (sx, sy, ty) in enumerate(SHOTS):
    t0 = FIRST + k * GAP
    window = [b for b in ball if t0 + 0.2 <= float(b["t"]) <= t0 + GAP - 0.6]
    goal = any(float(b["x"]) < -15.05 and abs(float(b["y"])) < 1.05 or "Goal" in b["play_mode"] for b in window)
    saves += 0 if goal else 1
    before = at_time(keeper, t0)
    window_k = [r for r in keeper if t0 <= float(r["t"]) <= t0 + 2.0]
    if before is None or not window_k:
        checks.expect(False, "no keeper samples around shot %d" % (k + 1))
        continue
    # the farthest the torso got toward the shot's side (a dive may be caught and stood up again)
    side = 1 if ty >= 0 else -1
    dy = side * max(side * (float(r["y"]) - float(before["y"])) for r in window_k)
    figures.append("shot %d %s, keeper reached %+.2f m sideways" % (k + 1, "in" if goal else "kept out", dy))
    # How far the keeper reaches toward a shot is printed, not asserted: it varies from 0 to 0.5 m between runs.
xs = [float(r["x"]) for r in keeper]
checks.expect(xs and min(xs) > -15.6 and max(xs) < -12.5, "keeper left its goal area (x %.2f..%.2f)"
              % (min(xs), max(xs)))
checks.finish("%d of %d shots kept out; %s; keeper falls %d" % (saves, len(SHOTS), "; ".join(figures), p["falls"]))
