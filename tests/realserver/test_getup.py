#!/usr/bin/env python3
"""Real-server trial: robots tipped over by the behaviour runner get up through the player's own get-up chain.

Every cell (robot type 0, 2, 4; lying on the front, back, left or right side) runs three trials, varied in beam
heading and place, two at a time, in play-on as in a game (before the kick-off the server freezes no joints on
self-collisions, and a get-up that only works there fails in games). A trial passes when the server's ground truth
shows the robot upright within 5 s of the fall (zero pose included) and still upright 2 s later, and the runner saw
it lying on the asked side; a cell fails when more than one of its trials misses.
The back and side cells start the chain as after a fall from the walk (zero pose first) in the first and last trial
and straight from the tip in the middle one. The front cells start every trial from the walk: straight from the tip
a face-down robot skips the zero pose whenever its tilt reads under 140 degrees and then stands only about half the
time, while a game's face-down robot has nearly always fallen from the walk.
Two more type-4 front trials give the player a drifted belief as it lies flat (runner --inclination -60: face down
believed leaning back, as a game's robot that then lay to the end because its front get-up opens only above 45
degrees): the robot must still be up within 8 s, one zero pose and one cut-short opening later than usual.
Outcomes are samples, not repeatable facts: the server runs freely until the robot connects, so the cycle the robot
starts at varies with the machine's load, and the same trial may stand in one run and not in the next. The full
measurement (ten trials a cell) is tools/getup/measure.py; its last results are in data/README.md.
"""
import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realserver  # noqa: E402

CELLS = [(t, s) for t in (0, 2, 4) for s in ("front", "back", "left", "right")]
TRIALS = 3
LIMIT_S = 5.0
HOLD_S = 2.0
LYING = {"back": 6, "front": 7, "left": 8, "right": 9}
DRIFT_TRIALS = 2
DRIFT_LIMIT_S = 8.0


def trial(runner, robot_type, side, i, netns, drift=False):
    heading = (i * 137 + robot_type * 50 + 17) % 360 - 180
    limit = DRIFT_LIMIT_S if drift else LIMIT_S
    run_s = limit + HOLD_S + 1.0
    log = os.path.join(realserver.tempfile.gettempdir(), "getup-%s-%d.log" % (netns, os.getpid()))
    cmd = "%s -h 127.0.0.1 -u 1 -r %d -b %g %g %d --wait-play-on --tip %s --getup --seconds %g --log %s" % (
        runner, robot_type, -3.0 - (i % 4) * 2.0, 1.5 * ((i * 3) % 7 - 3), heading, side, run_s, log)
    if side == "front" or i % 2 == 0:
        cmd += " --from-walk"
    if drift:
        cmd += " --inclination -60"
    res = realserver.run_trial(netns, [cmd], run_s + 4.0, kickoff="Left", soccer_vars=["NotStandingMaxTime=1000"])
    summary = ""
    if os.path.exists(log):
        with open(log) as f:
            lines = f.read().splitlines()
        summary = lines[-1] if lines else ""
        os.remove(log)
    robots = [r for k, r in res.get("robots", {}).items() if k != "ball"]
    r = robots[0] if robots else {}
    ups = r.get("getup_seconds") or []
    ok = ("lying_posture=%d" % LYING[side] in summary and bool(ups) and ups[0] <= limit and r.get("falls") == 1
          and bool(r.get("upright_at_end")))
    return ok, (ups[0] if ups else None), summary


def main():
    realserver.require_server()
    runner = realserver.program("runner")
    checks = realserver.Checks("get-up chain")
    jobs = [(t, s, i) for t, s in CELLS for i in range(TRIALS)]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        futs = {job: pool.submit(trial, runner, job[0], job[1], job[2], "t-getup-%d" % n)
                for n, job in enumerate(jobs)}
        drift = [pool.submit(trial, runner, 4, "front", TRIALS + i, "t-getup-d%d" % i, True)
                 for i in range(DRIFT_TRIALS)]
        results = {job: f.result() for job, f in futs.items()}
        drifted = [f.result() for f in drift]
    parts = []
    for t, s in CELLS:
        failed = [c for c in (results[(t, s, i)] for i in range(TRIALS)) if not c[0]]
        parts.append("type %d %s %d/%d" % (t, s, TRIALS - len(failed), TRIALS))
        checks.expect(len(failed) <= 1, "type %d %s: %d of %d trials failed: %s" % (
            t, s, len(failed), TRIALS, "; ".join("getup %s, %s" % (c[1], c[2]) for c in failed)))
    missed = [c for c in drifted if not c[0]]
    parts.append("type 4 front, belief drifted %d/%d" % (DRIFT_TRIALS - len(missed), DRIFT_TRIALS))
    checks.expect(not missed, "type 4 front with a drifted belief: %s" % "; ".join(
        "getup %s, %s" % (c[1], c[2]) for c in missed))
    checks.finish(", ".join(parts))


if __name__ == "__main__":
    main()
