"""How soon the keeper is upright again after a dive, on the real server (sync mode, play on).

One `teamagent` keeper (uniform 1, --type) in its goal; shots placed by trainer command from 6-8 m pass its
posts 0.2-0.5 m wide, on alternate sides, so that it dives (the crossing lies beyond its reach) and the ball goes
out; 1.6 s after each shot the ball is put back at (-5, 0) so that no goal kick takes the keeper away. A ball
deflected into the goal leaves that shot out (after a goal the keeper is placed upright). Per dive: when it went
down (s after the shot), how far sideways, and the seconds from going down to upright again (upright for 0.2 s by
the harness's fallen test), or none within the gap. Compare builds with --teamagent, run one after the other.

    python3 tools/keeper/rise.py [--teamagent build/teamagent] [--type 0] [--trials 4] [--shots 4] [--jobs 3]
"""
import argparse
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "ballplay"))
import measure  # noqa: E402  tools/ballplay/measure.py

FIRST = 4.0


def shots(n, seed):
    rnd = random.Random(seed)
    out = []
    for k in range(n):
        d = rnd.uniform(6, 8)
        side = 1 if (k + seed) % 2 == 0 else -1
        ang = math.radians(rnd.uniform(-20, 20))
        sx, sy = -measure.GOAL_X + d * math.cos(ang), d * math.sin(ang)
        ty = side * (measure.GOAL_HALF_WIDTH + rnd.uniform(0.2, 0.5))
        dx, dy = -measure.GOAL_X - sx, ty - sy
        n_ = math.hypot(dx, dy)
        v = rnd.uniform(5, 7) + measure.ROLL_LOSS * n_
        out.append((sx, sy, v * dx / n_, v * dy / n_))
    return out


def trial(args, seed):
    shot = shots(args.shots, seed)
    at = []
    for k, (sx, sy, vx, vy) in enumerate(shot):
        t0 = FIRST + k * args.gap
        at.append((t0 - 0.5, "(playMode PlayOn)"))
        at.append((t0, "(ball (pos %.3f %.3f 0.042) (vel %.3f %.3f 0))" % (sx, sy, vx, vy)))
        at.append((t0 + 1.6, "(ball (pos -5 0 0.042) (vel 0 0 0))"))
    players = ["%s -h 127.0.0.1 -p 3100 -u 1 -r %d -t Alpha" % (args.teamagent, args.type)]
    res, rows = measure.run_trial(args, players, FIRST + len(shot) * args.gap + 10, kickoff="Left", at=at,
                                  soccer_vars=["NotStandingMaxTime=1000"])
    if args.trace_dir:
        measure.write_trace(os.path.join(args.trace_dir, "rise-t%d-s%d.csv" % (args.type, seed)), rows)
    ball, me = measure.series(rows, "ball"), measure.series(rows, "Left-1")
    starts = measure.shot_starts(ball, [(sx, sy) for (sx, sy, _, _) in shot])
    out = []
    for t0 in starts:
        if t0 is None:
            continue
        # a ball deflected into the goal: after the goal the keeper is placed upright again
        if any(t0 + 0.2 <= b[0] <= t0 + args.gap - 0.6 and (b[1] < -measure.GOAL_X - 0.05 and
               abs(b[2]) < measure.GOAL_HALF_WIDTH or "Goal" in b[5]) for b in ball):
            continue
        d = measure.shot_detail(ball, me, t0, args.gap)
        if d and measure.dove(d):
            out.append({"seed": seed, "down": d["down"], "lateral": d["lateral"], "up_after": d["up_after"]})
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--teamagent", default=os.path.join(ROOT, "build", "teamagent"))
    ap.add_argument("--type", type=int, default=0)
    ap.add_argument("--trials", type=int, default=4)
    ap.add_argument("--shots", type=int, default=4)
    ap.add_argument("--gap", type=float, default=11.0)
    ap.add_argument("--seed", type=int, default=1, help="first trial's seed; trial i uses seed + i")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--ns-prefix", default="tune-keeper-r")
    ap.add_argument("--json")
    ap.add_argument("--trace-dir", help="keep each trial's trace here")
    ap.add_argument("--keep-dir", help="keep each trial's server and player logs here")
    args = ap.parse_args()
    args.run_dir = args.keep_dir
    measure.ns_pool(args.ns_prefix, 0, args.jobs)
    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(args.jobs) as pool:
        dives = [d for ds in pool.map(lambda i: trial(args, args.seed + i), range(args.trials)) for d in ds]
    for d in dives:
        print(json.dumps(d))
    ups = sorted(d["up_after"] for d in dives if d["up_after"] is not None)
    summary = {"type": args.type, "teamagent": args.teamagent, "dives": len(dives),
               "up_within_5s": sum(1 for u in ups if u <= 5), "not_up": len(dives) - len(ups),
               "median": ups[len(ups) // 2] if ups else None, "up_after": ups}
    print(json.dumps(summary))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"summary": summary, "dives": dives}, f, indent=1)


if __name__ == "__main__":
    main()
