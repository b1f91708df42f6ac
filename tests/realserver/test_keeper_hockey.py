#!/usr/bin/env python3
"""Real-server trial: the keeper's crouches end upright through their get-ups.

The behaviour runner beams the keeper to its spot and plays a crouch, holds it, then the get-up the player takes
from it (GoalieHockey then GetUpFromHockey, GoalieHockeyGround then GoalieHockeyGetUp), one trial per crouch and
robot type 0, 2, 4 with varied hold and heading. A trial passes when the torso never tips over and the robot
stands 2 s after the get-up; at most one trial may fail. The full measurement (ten trials per cell) is
tools/keeper/hockey.py; its last results are in data/README.md.
"""
import concurrent.futures
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realserver  # noqa: E402

sys.path.insert(0, os.path.join(realserver.SOURCE_DIR, "tools", "keeper"))
import hockey  # noqa: E402

CHAINS = [("goalie/GoalieHockey.xml", "getup/GetUpFromHockey.xml"),
          ("goalie/GoalieHockeyGround.xml", "goalie/GoalieHockeyGetUp.xml")]
TYPES = [0, 2, 4]


def trial(runner, robot_type, chain, i):
    hold, heading = [0.6, 1.5, 0.3][i % 3], [0, 20, -20][i % 3]
    with tempfile.TemporaryDirectory(prefix="keeper-hockey-") as tmp:
        text, length = hockey.chain_file(os.path.join(realserver.SOURCE_DIR, "data"), chain[0], chain[1], hold)
        path = os.path.join(tmp, hockey.KEY)
        os.makedirs(os.path.dirname(path))
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        run_s = length + hockey.AFTER + 0.5
        cmd = "%s -h 127.0.0.1 -u 1 -r %d -b -14.3 0 %d --data-dir %s --behaviour %s --seconds %.2f" % (
            runner, robot_type, heading, tmp, hockey.KEY, run_s)
        res = realserver.run_trial("t-keeper-%d" % i, [cmd], run_s + 2.0, soccer_vars=["NotStandingMaxTime=1000"])
    robots = list(res.get("robots", {}).values())
    r = robots[0] if robots else {}
    ok = bool(r.get("upright_at_end")) and (r.get("up_z_min") or 0) >= 0.6
    return ok, "type %d %s hold %.1f: up_z min %s, upright at end %s %s" % (
        robot_type, os.path.basename(chain[0])[:-4], hold, r.get("up_z_min"), r.get("upright_at_end"),
        res.get("errors") or "")


def main():
    realserver.require_server()
    runner = realserver.program("runner")
    checks = realserver.Checks("keeper crouches")
    jobs = [(t, c) for t in TYPES for c in CHAINS]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        results = list(pool.map(lambda n: trial(runner, jobs[n][0], jobs[n][1], n), range(len(jobs))))
    failed = [text for ok, text in results if not ok]
    checks.expect(len(failed) <= 1, "%d of %d trials failed: %s" % (len(failed), len(results), "; ".join(failed)))
    checks.finish("%d/%d upright" % (len(results) - len(failed), len(results)))


if __name__ == "__main__":
    main()
