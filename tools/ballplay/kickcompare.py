"""Side-by-side runner trials of the long kick: two builds (or data directories) on the same seeded placements,
interleaved, each from the stance the player's own approach reaches (runner --kick slow-long).

    /usr/bin/python3 tools/ballplay/kickcompare.py --a RUNNER[:DATA_DIR] --b RUNNER[:DATA_DIR] [--types 0,2,4]
        [--n 20] [--seed 1] [--jobs 3] [--ns-prefix kick] [--playon] [--far] [--play-on-after-kick] [--json FILE]

A placement: the ball at (-5, 0), the robot beamed 0.5-0.9 m behind it, up to 0.15 m aside, heading up to 20 degrees
off (--far: 2-4 m behind, up to 1 m aside, 45 degrees off), aiming at (10, 0). Per trial, from the server's trace every cycle: upright (no fall), how far the ball went,
its direction error, and its launch (the fastest horizontal speed over the first samples after the kick, and the
upward speed then). A trial whose ball did not lie at its place when the approach set off is run again, at most
twice, and otherwise left out of the summary (counted as unplaced).
"""
import argparse
import concurrent.futures
import csv
import json
import math
import os
import queue
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TRIAL = os.environ.get("REALSERVER_TRIAL") or os.path.normpath(
    os.path.join(ROOT, "..", "shared", "realserver", "trial.py"))
BALL = (-5.0, 0.0)
TARGET = (10.0, 0.0)
KICKED = 0.8   # m/s: the ball is under way (a placed ball settles far slower)
PLACED = 15.0  # m/s: faster than any kick, a jump of the ball's place (trainer or referee), not a launch
SETTLED = 1.0  # s after the trial's start: the trainer's placement is over
LOOK = 1.0     # s of game time the runner's robot stands and looks before its approach sets off
TRIES = 3      # runs of one trial whose ball was not in place


# (behind, aside, heading) ranges of a placement: near, as the kick's own tuning places it, or far, as a game's
# player arrives at the ball at the walk's full pace
NEAR = ((0.5, 0.9), 0.15, 20.0)
FAR = ((2.0, 4.0), 1.0, 45.0)


def placements(n, seed, ranges=NEAR):
    """n seeded placements (behind, aside, heading in degrees), the same for every build and type."""
    rnd = random.Random(seed)
    (lo, hi), aside, heading = ranges
    return [(round(rnd.uniform(lo, hi), 3), round(rnd.uniform(-aside, aside), 3),
             round(rnd.uniform(-heading, heading), 1)) for _ in range(n)]


def launch(ball_rows, start=SETTLED, samples=6):
    """(t, x, y, z) rows of the ball: (kick time, horizontal launch speed, upward speed then), or None."""
    rows = [r for r in ball_rows if r[0] >= start]
    for i in range(len(rows) - 1):
        dt = rows[i + 1][0] - rows[i][0]
        if dt > 0 and KICKED < math.hypot(rows[i + 1][1] - rows[i][1], rows[i + 1][2] - rows[i][2]) / dt < PLACED:
            best = None
            for k in range(i, min(i + samples, len(rows) - 1)):
                d = rows[k + 1][0] - rows[k][0]
                if d <= 0:
                    continue
                vh = math.hypot(rows[k + 1][1] - rows[k][1], rows[k + 1][2] - rows[k][2]) / d
                if vh < PLACED and (best is None or vh > best[1]):
                    best = (rows[i][0], vh, (rows[k + 1][3] - rows[k][3]) / d)
            return best
    return None


def ball_placed(ball_rows, ball=BALL, near=0.5, by=LOOK):
    """Whether the ball lay at its place when the approach set off (game time `by`; rows (t, x, y, z[, game time]),
    without a game time their t counts). The server applies a trainer command after a wall-clock delay, and a
    sync-mode game runs far faster than the clock, so on a busy machine the placement can land seconds into the
    game or never: the approach then heads for the ball on the centre spot, the ball appears behind the walking
    robot, which never sees it again, and it kicks at the old place (the ball stays where it was put, 0.00 m), or a
    ball left on the centre spot reads as a 5 m kick straight ahead without the robot touching it."""
    for r in ball_rows:
        if (r[4] if len(r) > 4 else r[0]) >= by:
            return math.hypot(r[1] - ball[0], r[2] - ball[1]) < near
    return False


def direction_error(final, ball=BALL, target=TARGET):
    """Signed degrees between the ball's way and the aim (positive: to the left); None for a ball that hardly moved."""
    dx, dy = final[0] - ball[0], final[1] - ball[1]
    if math.hypot(dx, dy) < 0.2:
        return None
    aim = math.atan2(target[1] - ball[1], target[0] - ball[0])
    return math.degrees((math.atan2(dy, dx) - aim + math.pi) % (2 * math.pi) - math.pi)


def runner_command(spec, rtype, place, seconds, play_on_after=False):
    """The runner's command line for one trial; play_on_after: the ball play goes on after the kick, as in a game."""
    runner, data = (spec.split(":", 1) + [None])[:2]
    behind, aside, heading = place
    return ("%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b %.3f %.3f %.1f%s --wait-play-on --kick slow-long %g %g "
            "--seconds %g%s" % (runner, rtype, BALL[0] - behind, BALL[1] + aside, heading,
                                " --data-dir " + data if data else "", TARGET[0], TARGET[1], seconds,
                                " --play-on-after-kick" if play_on_after else ""))


def harness_command(program, ns, playon, seconds):
    """The harness (or a wrapper of it) for one trial: the ball placed for the approach, play on at 0.5 s if asked."""
    cmd = [sys.executable, program, "--sync", "--seconds", str(seconds + 2), "--netns", ns, "--kickoff", "Left",
           "--quiet", "--monitor-step", "0.02", "--soccer-var", "NotStandingMaxTime=1000",
           "--cmd", "(ball (pos %g %g 0.042) (vel 0 0 0))" % BALL]
    if playon:
        cmd += ["--at", "0.5", "(playMode PlayOn)"]
    return cmd


def ball_rows(trace_path):
    """(t, x, y, z, game time) of the ball in a harness trace."""
    with open(trace_path) as fh:
        return [(float(r["t"]), float(r["x"]), float(r["y"]), float(r["z"]), float(r["game_time"]))
                for r in csv.DictReader(fh) if r["object"] == "ball"]


def outcome(res, rows):
    """A trial's figures from the harness's result and the ball's rows."""
    final = rows[-1][1:3] if rows else BALL
    go = launch(rows)
    err = direction_error(final)
    fell = res["players"][0].get("fall_times") if res.get("players") else None
    return {"up": res["players"][0]["falls"] == 0 if res.get("players") else False, "fell": fell or None,
            "placed": ball_placed(rows),
            "dist": round(math.hypot(final[0] - BALL[0], final[1] - BALL[1]), 2),
            "dir": None if err is None else round(err, 1),
            "vh": None if go is None else round(go[1], 2), "vz": None if go is None else round(go[2], 2)}


def trial(spec, rtype, place, ns, playon, seconds=16.0, play_on_after=False):
    for tries in range(1, TRIES + 1):
        cmd = harness_command(TRIAL, ns, playon, seconds)
        with tempfile.TemporaryDirectory(prefix="kickcmp-") as tmp:
            js, tr = os.path.join(tmp, "r.json"), os.path.join(tmp, "t.csv")
            cmd += ["--json", js, "--trace", tr, "--players",
                    runner_command(spec, rtype, place, seconds, play_on_after)]
            subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=ROOT)
            with open(js) as fh:
                res = json.load(fh)
            rows = ball_rows(tr)
        r = outcome(res, rows)
        if r["placed"]:
            break
    r["tries"] = tries
    return r


def median(v):
    v = sorted(v)
    return None if not v else (v[len(v) // 2] if len(v) % 2 else 0.5 * (v[len(v) // 2 - 1] + v[len(v) // 2]))


def summary(rows):
    """Upright count, mean and median distance, direction error median (balls that moved), mean launch; trials whose
    ball was not in place are left out (counted as unplaced), and the runs made again for it are counted."""
    unplaced = sum(1 for r in rows if r.get("placed") is False)
    reruns = sum(r.get("tries", 1) - 1 for r in rows)
    rows = [r for r in rows if r.get("placed") is not False]
    n = len(rows)
    errs = [abs(r["dir"]) for r in rows if r["dir"] is not None]
    vh = [r["vh"] for r in rows if r["vh"] is not None]
    vz = [r["vz"] for r in rows if r["vz"] is not None]
    return {"n": n, "unplaced": unplaced, "reruns": reruns, "up": sum(1 for r in rows if r["up"]),
            "mean": round(sum(r["dist"] for r in rows) / n, 2) if n else None,
            "median": median([r["dist"] for r in rows]), "under2": sum(1 for r in rows if r["dist"] < 2),
            "dir_median": None if not errs else round(median(errs), 1),
            "dir_max": None if not errs else max(errs),
            "vh": round(sum(vh) / len(vh), 2) if vh else None, "vz": round(sum(vz) / len(vz), 2) if vz else None}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--a", required=True, help="RUNNER[:DATA_DIR] of the first build")
    ap.add_argument("--b", required=True, help="RUNNER[:DATA_DIR] of the second build")
    ap.add_argument("--types", default="0,2,4")
    ap.add_argument("--n", type=int, default=20, help="placements per type")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--ns-prefix", default="kick")
    ap.add_argument("--playon", action="store_true", help="the approach in play on (the game's pace)")
    ap.add_argument("--far", action="store_true", help="placements 2-4 m behind the ball (the walk's full pace)")
    ap.add_argument("--play-on-after-kick", action="store_true",
                    help="the ball play goes on for 2 s after the kick (both builds), as a game walks on")
    ap.add_argument("--json", help="every trial and the summary")
    args = ap.parse_args(argv)
    try:
        types = [int(t) for t in args.types.split(",")]
    except ValueError:
        ap.error("--types: robot types separated by commas")
    if args.n < 1 or args.jobs < 1 or any(t not in (0, 2, 4) for t in types):
        ap.error("--n and --jobs must be at least 1, --types among 0, 2, 4")
    places = placements(args.n, args.seed, FAR if args.far else NEAR)
    jobs = [(t, i, which) for t in types for i in range(args.n) for which in ("a", "b")]
    free = queue.Queue()
    for k in range(args.jobs):
        free.put("%s-%d" % (args.ns_prefix, k + 1))

    def one(job):
        t, i, which = job
        ns = free.get()
        try:
            r = trial(getattr(args, which), t, places[i], ns, args.playon, seconds=24.0 if args.far else 16.0,
                      play_on_after=args.play_on_after_kick)
        except (OSError, ValueError, KeyError, IndexError, json.JSONDecodeError) as exc:
            r = {"up": False, "dist": 0.0, "dir": None, "vh": None, "vz": None, "error": str(exc)}
        finally:
            free.put(ns)
        r.update(type=t, place=i, build=which)
        print(json.dumps(r), flush=True)
        return r

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, jobs))
    out = {}
    for t in types:
        for which in ("a", "b"):
            s = summary([r for r in results if r["type"] == t and r["build"] == which])
            out["%d%s" % (t, which)] = s
            print("type %d %s: %s" % (t, which, json.dumps(s)))
    if args.json:
        with open(args.json, "w") as fh:
            json.dump({"args": vars(args), "placements": places, "trials": results, "summary": out}, fh, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
