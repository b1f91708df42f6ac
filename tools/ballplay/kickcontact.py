"""Where the long kick meets the ball: runner trials as kickcompare.py places them, with both feet traced from the
server's own scene, and per trial the kicking foot's place relative to the ball at the strike (in the torso's
heading frame), the ball's place ahead of the torso, the foot's speed, and the launch; and where the ball lay when
the kick started, so that the approach's spread and the kick's own re-step can be told apart.

    /usr/bin/python3 tools/ballplay/kickcontact.py --spec RUNNER[:DATA_DIR] [--type 2] [--n 20] [--seed 1]
        [--playon] [--far] [--jobs 2] [--ns-prefix contact] [--json FILE]

The strike is open loop and its joints run at their speed limit, so the foot's path is the same in every trial;
what differs is where the ball lies on it. Rows are grouped by that (the summary's classes).
The feet come from the monitor stream the harness (trial.py) already reads: this script runs the harness with its
scene tracker extended to write the feet's and the torso's world transforms every sample (env KICKCONTACT_FEET).
"""
import argparse
import concurrent.futures
import csv
import json
import math
import os
import queue
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kickcompare  # noqa: E402

FEET_ENV = "KICKCONTACT_FEET"
KICK_BEHAVIOUR = "oKick20RightRPF"
MOVED = 0.8    # m/s: the ball is under way
JUMP = 15.0    # m/s: a placement, not a kick
COLUMNS = ["gt", "tx", "ty", "fx", "fy", "rx", "ry", "rz", "bx", "by"]


def harness(argv):
    """The harness with feet rows: (game time, torso x y, torso forward axis x y, right foot x y z, ball x y)."""
    sys.path.insert(0, os.path.dirname(kickcompare.TRIAL))
    import trial
    out = open(os.environ[FEET_ENV], "w")
    out.write(",".join(COLUMNS) + "\n")
    full, pose = trial.SceneTracker._full, trial.SceneTracker.robot_pose

    def _full(self, scene):
        full(self, scene)
        # the node that loads the right foot's mesh, numbered as the harness numbers nodes
        self.rfoot, idx, nodes, parens = None, -1, [], []
        for m in trial.FULL_TOK.finditer(scene):
            tok = m.group(0)
            if tok.startswith("(nd"):
                idx += 1
                parens.append(idx)
                nodes.append(idx)
            elif tok == ")":
                if parens and parens.pop() >= 0:
                    nodes.pop()
            elif tok == "(":
                parens.append(-1)
            elif m.group(3) is not None:
                parens.append(-1)
                if nodes and m.group(3) == "models/rfoot.obj":
                    self.rfoot = nodes[-1]

    def robot_pose(self, key):
        if getattr(self, "rfoot", None) is not None and self.game["time"] is not None:
            w, r, b = self.world(self.robots[key]["node"]), self.world(self.rfoot), self.ball_pos() or (0, 0, 0)
            # the torso's y axis is its forward direction
            out.write("%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n"
                      % (self.game["time"], w[12], w[13], w[4], w[5], r[12], r[13], r[14], b[0], b[1]))
        return pose(self, key)

    trial.SceneTracker._full, trial.SceneTracker.robot_pose = _full, robot_pose
    ns = argv[argv.index("--netns") + 1] if "--netns" in argv else trial.NETNS
    if not trial.in_netns(ns):
        trial.ensure_netns(ns)
        os.execvp("ip", ["ip", "netns", "exec", ns, sys.executable, os.path.abspath(__file__)] + argv)
    try:
        return trial.main(argv)
    finally:
        out.close()


def heading(row):
    """The torso's unit forward direction (x, y) in a row, or None where the row has none."""
    n = math.hypot(row["fx"], row["fy"])
    return None if n < 1e-6 else (row["fx"] / n, row["fy"] / n)


def in_frame(h, dx, dy):
    """A world offset as (ahead, left) in the frame of unit heading h."""
    return dx * h[0] + dy * h[1], -dx * h[1] + dy * h[0]


def contact(rows, kick_start):
    """rows: dicts of COLUMNS floats in time order; the last sample before the ball first moves (0.5 s or more after
    the kick's start): the foot ahead of / left of the ball's centre in the torso's heading frame, its height, the
    ball ahead of the torso, and the foot's forward speed then; and where the ball lay when the kick started (ahead
    of / left of the torso, its heading frame then) and how far the torso turned left since, so that the approach's
    spread and the kick's own re-step can be told apart. None if the ball never moved."""
    for i in range(2, len(rows)):
        a, b = rows[i - 1], rows[i]
        dt = b["gt"] - a["gt"]
        if b["gt"] < kick_start + 0.5 or dt <= 0:
            continue
        if not MOVED < math.hypot(b["bx"] - a["bx"], b["by"] - a["by"]) / dt < JUMP:
            continue
        p = rows[i - 2]
        if a["gt"] > p["gt"] and math.hypot(a["bx"] - p["bx"], a["by"] - p["by"]) / (a["gt"] - p["gt"]) > MOVED:
            continue  # already rolling: not where the kick met it
        h = heading(a)
        start = next((r for r in rows if r["gt"] >= kick_start), a)
        hs = heading(start)
        if h is None or hs is None or a["gt"] <= p["gt"]:
            continue
        foot = in_frame(h, a["rx"] - a["bx"], a["ry"] - a["by"])
        ball = in_frame(hs, start["bx"] - start["tx"], start["by"] - start["ty"])
        turned = in_frame(hs, *h)  # the contact's heading seen from the start's
        return {"t": round(a["gt"] - kick_start, 2),
                "start_ahead": round(ball[0], 3),
                "start_left": round(ball[1], 3),
                "turn": round(math.degrees(math.atan2(turned[1], turned[0])), 1),
                "foot_ahead": round(foot[0], 3),
                "foot_left": round(foot[1], 3),
                "foot_z": round(a["rz"], 3),
                "ball_ahead": round(in_frame(h, a["bx"] - a["tx"], a["by"] - a["ty"])[0], 3),
                "foot_speed": round(in_frame(h, a["rx"] - p["rx"], a["ry"] - p["ry"])[0] / (a["gt"] - p["gt"]), 2)}
    return None


def category(c):
    """The class of a contact (thresholds read off type 2's trials: the strike's good region is narrow)."""
    if c is None:
        return "no kick"
    if c["foot_left"] < -0.025:
        return "foot right of the ball"
    if c["ball_ahead"] > 0.175:
        return "ball far"
    if c["foot_left"] > 0.03:
        return "foot left of the ball"
    return "near, centred"


def read_rows(path):
    """Feet rows by game time (the last sample of each time), skipping rows the harness wrote before the game."""
    by_time = {}
    with open(path) as fh:
        for r in csv.DictReader(fh):
            try:
                v = {k: float(r[k]) for k in COLUMNS}
            except (TypeError, ValueError, KeyError):
                continue
            by_time[v["gt"]] = v
    return [by_time[k] for k in sorted(by_time)]


def kick_start(log_path):
    """Game time at which the runner's log first shows the long kick running, or None."""
    with open(log_path) as fh:
        for line in fh:
            if "behaviour=%s " % KICK_BEHAVIOUR in line:
                for w in line.split():
                    if w.startswith("game="):
                        try:
                            return float(w[5:])
                        except ValueError:
                            return None
    return None


def one(spec, rtype, place, ns, playon, seconds):
    cmd = kickcompare.harness_command(os.path.abspath(__file__), ns, playon, seconds)
    with tempfile.TemporaryDirectory(prefix="kickcontact-") as tmp:
        paths = {k: os.path.join(tmp, k) for k in ("r.json", "t.csv", "feet.csv", "runner.log")}
        cmd += ["--json", paths["r.json"], "--trace", paths["t.csv"], "--players",
                kickcompare.runner_command(spec, rtype, place, seconds, True) + " --log " + paths["runner.log"]]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=kickcompare.ROOT,
                       env=dict(os.environ, **{FEET_ENV: paths["feet.csv"]}))
        with open(paths["r.json"]) as fh:
            res = json.load(fh)
        ball = kickcompare.ball_rows(paths["t.csv"])
        ks = kick_start(paths["runner.log"]) if os.path.exists(paths["runner.log"]) else None
        c = contact(read_rows(paths["feet.csv"]), ks) if ks is not None and os.path.exists(paths["feet.csv"]) else None
    out = kickcompare.outcome(res, ball)
    out.update(c or {})
    out["class"] = category(c)
    return out


def summary(rows):
    """Per class: count, mean distance, mean launch (horizontal, up), balls under 5 m; and over all contacts, the mean
    and standard deviation of where the ball lay at the kick's start and at the contact, and of the re-step's turn."""
    out = {}
    for r in rows:
        out.setdefault(r["class"], []).append(r)
    mean = lambda v: round(sum(v) / len(v), 2) if v else None
    res = {k: {"n": len(v), "dist": mean([r["dist"] for r in v]), "under5": sum(r["dist"] < 5 for r in v),
               "vh": mean([r["vh"] for r in v if r["vh"] is not None]),
               "vz": mean([r["vz"] for r in v if r["vz"] is not None])} for k, v in out.items()}
    spread = {}
    for key in ("start_ahead", "start_left", "ball_ahead", "foot_left", "turn"):
        v = [r[key] for r in rows if r.get(key) is not None]
        if v:
            m = sum(v) / len(v)
            spread[key] = [round(m, 3), round(math.sqrt(sum((x - m) ** 2 for x in v) / len(v)), 3)]
    if spread:
        res["spread (mean, sd)"] = spread
    return res


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--spec", required=True, help="RUNNER[:DATA_DIR]")
    ap.add_argument("--type", type=int, default=2)
    ap.add_argument("--n", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--playon", action="store_true")
    ap.add_argument("--far", action="store_true")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--ns-prefix", default="contact")
    ap.add_argument("--json")
    args = ap.parse_args(argv)
    if args.n < 1 or args.jobs < 1 or args.type not in (0, 2, 4):
        ap.error("--n and --jobs must be at least 1, --type one of 0, 2, 4")
    places = kickcompare.placements(args.n, args.seed, kickcompare.FAR if args.far else kickcompare.NEAR)
    free = queue.Queue()
    for k in range(args.jobs):
        free.put("%s-%d" % (args.ns_prefix, k + 1))

    def run(i):
        ns = free.get()
        try:
            r = one(args.spec, args.type, places[i], ns, args.playon, 24.0 if args.far else 16.0)
        except (OSError, ValueError, KeyError, IndexError, json.JSONDecodeError) as exc:
            r = {"up": False, "dist": 0.0, "dir": None, "vh": None, "vz": None, "class": "error", "error": str(exc)}
        finally:
            free.put(ns)
        r["place"] = i
        print(json.dumps(r), flush=True)
        return r

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        rows = list(pool.map(run, range(args.n)))
    s = summary(rows)
    for k, v in sorted(s.items()):
        print("%s: %s" % (k, json.dumps(v)))
    if args.json:
        with open(args.json, "w") as fh:
            json.dump({"args": vars(args), "placements": places, "trials": rows, "summary": s}, fh, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(harness(sys.argv[1:]) if os.environ.get(FEET_ENV) else main())
