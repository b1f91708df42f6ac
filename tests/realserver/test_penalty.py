"""The penalty build's taker (penaltyagent, uniform 2) against a teamagent keeper (uniform 1, told of the shoot-out)
in the server's shoot-out mode, one attempt per robot type 0, 2 and 4, started near the goal as
`tools/ballplay/measure.py penalty --near-goal` does: play on, the taker at x 8.4 and the ball 1.2 m ahead of it,
0.4 m before the kick zone (x >= 10) where it shoots. An attempt succeeds when within 20 s the taker reaches the ball,
brings it into the kick zone and kicks it from there (the ball sent 1 m or more) without a fall before that kick has
ended. The issue asks 8 in 10; 2 of the 3 must succeed (measured so: types 0 and 4 12 of 12, type 2 17 of 18 once
its kick held its landed stance through the server's 1 s leg freeze, 12 of 18 before). An attempt whose placements
the harness did not see applied in time, after its retries (a loaded machine), runs once more after the others;
if it is still late it is not counted, and then every counted one must succeed. Where the shots cross the goal
line is printed, not asserted: the taker aims 5 cm inside the post, so about half of its true shots pass outside."""
import concurrent.futures
import csv
import math
import os
import sys
import tempfile

import realserver as rs

sys.path.insert(0, os.path.join(rs.SOURCE_DIR, "tools", "ballplay"))
import measure  # noqa: E402

TYPES = (0, 2, 4)
SECONDS = 20.0
# (time, command): play on, then the taker and the ball placed (the trainer's heading -90 faces the far goal)
AT = [(0.2, "(playMode PlayOn)"), (0.4, "(agent (unum 2) (team Left) (move 8.4 0.3 0.4 -90))"),
      (0.4, "(ball (pos 9.6 0.3 0.042) (vel 0 0 0))")]
LATE = 4.0  # s: placements applied later than this leave too little of the trial


def placed_at(result):
    """When both placements had been applied (trial seconds), or None."""
    times = [t for rec in result.get("commands", ()) if rec["cmd"].startswith(("(agent", "(ball"))
             for t in rec.get("applied", {}).values()]
    return max(times) if len(times) == 2 else None


def usable(result):
    t = placed_at(result)
    return t is not None and t <= LATE


def attempt(robot_type):
    players = [rs.player(2, robot_type, name="penaltyagent", extra="-b -0.5 0 0"),
               rs.player(1, 0, team="Beta", extra="-shootout")]
    with tempfile.TemporaryDirectory(prefix="penalty-") as tmp:
        trace = os.path.join(tmp, "trace.csv")
        result = rs.run_trial("t-penalty", players, SECONDS + LATE + 1, kickoff="Left", at=AT,
                              soccer_vars=["PenaltyShootout=true"], extra=["--trace", trace], usable=usable)
        with open(trace) as f:
            rows = list(csv.DictReader(f))
    return result, rows


def judge(robot_type, result, rows):
    """(success, one line of figures)."""
    what = "type %d" % robot_type
    t0 = placed_at(result)
    if t0 is None or t0 > LATE:
        return False, "%s: the taker and the ball were not placed in time" % what
    end = t0 + SECONDS
    ball = [b for b in measure.series(rows, "ball") if t0 <= b[0] <= end]
    taker = [r for r in measure.series(rows, "Left-2") if t0 <= r[0] <= end]
    at = {round(b[0], 2): b for b in ball}
    reach = next((r[0] for r in taker if round(r[0], 2) in at and
                  math.hypot(at[round(r[0], 2)][1] - r[1], at[round(r[0], 2)][2] - r[2]) < 0.3), None)
    zone = next((b[0] for b in ball if b[1] >= 10.0), None)
    kicks = [m for m in measure.ball_moves(ball) if m[1] >= 9.8 and m[6] >= 1.0 and
             math.hypot(m[4] - m[1], m[5] - m[2]) >= 1.0]
    p = next((p for p in result["players"] if p.get("robot") == "Left-2"), {})
    falls = [t for t in p.get("fall_times") or [] if t0 <= t <= end]
    shot = kicks[0] if kicks else None
    fell_first = shot is not None and any(t <= shot[3] for t in falls)
    ok = reach is not None and zone is not None and shot is not None and not fell_first
    cross = measure.goal_line_crossing(shot[1], shot[2], shot[4], shot[5]) if shot else None
    line = "%s: reached %s, kick zone %s, shot %s, falls %s" % (
        what, "no" if reach is None else "%.1f s" % (reach - t0), "no" if zone is None else "%.1f s" % (zone - t0),
        "none" if shot is None else "%.1f m%s" % (math.hypot(shot[4] - shot[1], shot[5] - shot[2]),
                                                    "" if cross is None else ", crossing |y| %.2f" % abs(cross)),
        [round(t - t0, 1) for t in falls])
    return ok, line


rs.require_server()
checks = rs.Checks("realserver_penalty")
with concurrent.futures.ThreadPoolExecutor(2) as pool:
    results = list(pool.map(attempt, TYPES))
# Placements seen too late come from the start of a busy suite, when many trials start at once; by now the load
# has eased, so such an attempt gets one more run on its own.
results = [r if usable(r[0]) else attempt(t) for t, r in zip(TYPES, results)]
lines, good, judged = [], 0, 0
for robot_type, (result, rows) in zip(TYPES, results):
    for p in result["players"]:
        checks.expect(p["connected"] and p["running_at_end"], "type %d attempt: player %s did not play to the end"
                      % (robot_type, p.get("robot")))
    ok, line = judge(robot_type, result, rows)
    if not usable(result):
        # The harness saw the trainer's placements too late on a loaded machine, three tries running: that says
        # nothing of the taker, so the attempt is not counted.
        lines.append(line + " (not counted)")
        continue
    judged += 1
    good += ok
    lines.append(line + ("" if ok else " (failed)"))
need = max(1, min(2, judged))
checks.expect(good >= need,
              "%d of %d counted attempts reached the ball and shot from the kick zone without a fall, at least %d"
              % (good, judged, need))
checks.finish("; ".join(lines))
