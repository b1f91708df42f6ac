#!/usr/bin/env python3
"""Real-server trial: robots tipped over by the behaviour runner get up through the player's own get-up chain.

Per cell (robot type, lying side) trials with varied beam heading and place, two at a time; a trial passes when the
server's ground truth shows the robot upright within 5 s of the fall (zero pose included) and still upright 2 s
later, and the runner saw it lying on the asked side. Trials run before the kick-off, where the server freezes no
joints on self-collisions.
Outcomes are samples, not repeatable facts: the server runs freely until the robot connects, so the cycle the robot
starts at, and with it the vision phase during the fall, varies with the machine's load; the same trial stands up in
one run and not in the next. Type 0 front before the kick-off stood up in 89 of 118 trials run four to eight at a
time, 23 of 40 in the worst batch (a busy machine). So this is a floor that a broken chain fails: a cell fails when
fewer than three of its twelve trials pass (about one run in 200 at 23 of 40). The back and side cells (types 0, 2,
4: the robot sits up and rises from a wide squat; from a side it first rolls onto its back) stood up within 5 s in
every one of 30 back and 60 side trials in play-on (runner, from the walk); each runs three trials, varied in place and heading, the first
and last as after a fall from the walk (the chain plays the zero pose first, as in a game), the middle one straight
from the tip, and fails when more than one of them misses. The full measurement is
tools/getup/measure.py; its last results are in data/README.md.
"""
import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realserver  # noqa: E402

# The cells whose get-up meets the target on the server, with their trials and the passes each must reach; the
# others are listed in data/README.md.
CELLS = {(0, "front"): (12, 3)}
CELLS.update({(t, s): (3, 2) for s in ("back", "left", "right") for t in (0, 2, 4)})
LIMIT_S = 5.0
HOLD_S = 2.0
LYING = {"back": 6, "front": 7, "left": 8, "right": 9}


def trial(runner, robot_type, side, i, netns):
    heading = (i * 137 + robot_type * 50 + 17) % 360 - 180
    run_s = LIMIT_S + HOLD_S + 1.0
    log = os.path.join(realserver.tempfile.gettempdir(), "getup-%s-%d.log" % (netns, os.getpid()))
    cmd = "%s -h 127.0.0.1 -u 1 -r %d -b %g %g %d --tip %s --getup --seconds %g --log %s" % (
        runner, robot_type, -3.0 - (i % 4) * 2.0, 1.5 * ((i * 3) % 7 - 3), heading, side, run_s, log)
    if side != "front" and i % 2 == 0:
        cmd += " --from-walk"
    res = realserver.run_trial(netns, [cmd], run_s + 4.0, soccer_vars=["NotStandingMaxTime=1000"])
    summary = ""
    if os.path.exists(log):
        with open(log) as f:
            lines = f.read().splitlines()
        summary = lines[-1] if lines else ""
        os.remove(log)
    robots = list(res.get("robots", {}).values())
    r = robots[0] if robots else {}
    ups = r.get("getup_seconds") or []
    ok = ("lying_posture=%d" % LYING[side] in summary and bool(ups) and ups[0] <= LIMIT_S and r.get("falls") == 1
          and bool(r.get("upright_at_end")))
    return ok, (ups[0] if ups else None), summary


def main():
    realserver.require_server()
    runner = realserver.program("runner")
    checks = realserver.Checks("get-up chain")
    jobs = [(t, s, i) for (t, s), (trials, _) in CELLS.items() for i in range(trials)]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        futs = {job: pool.submit(trial, runner, job[0], job[1], job[2], "t-getup-%d" % n)
                for n, job in enumerate(jobs)}
        results = {job: f.result() for job, f in futs.items()}
    parts = []
    for (t, s), (trials, least) in CELLS.items():
        cell = [results[(t, s, i)] for i in range(trials)]
        failed = [c for c in cell if not c[0]]
        parts.append("type %d %s %d/%d" % (t, s, trials - len(failed), trials))
        checks.expect(trials - len(failed) >= least, "type %d %s: %d of %d trials failed: %s" % (
            t, s, len(failed), trials, "; ".join("getup %s, %s" % (c[1], c[2]) for c in failed)))
    checks.finish(", ".join(parts))


if __name__ == "__main__":
    main()
