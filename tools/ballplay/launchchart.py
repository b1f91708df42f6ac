"""How far the server's ball goes for a given launch, without a kick: the trainer throws the ball (no spin) from
just above the ground at a grid of horizontal and upward speeds, one after another in one sync-mode game, and the
server's own trace gives each throw's measured launch and where the ball came to rest. Kicks measured by
`kickcompare.py` or `kickcontact.py` (their `vh`, `vz`) can then be set against a spinless ball of the same launch.

    /usr/bin/python3 tools/ballplay/launchchart.py --runner build/teamagent [--vh 6,6.5,7,7.5,8] [--vz 0.5,1.5,2.5,3.5]
        [--every 8] [--netns chart] [--json FILE] [--kicks KICKS.json ...]

A robot must be connected for a sync-mode game to run: one keeper of ours stands in its goal, far from the throws.
The ball is thrown from 10 cm up, so it leaves the ground at once (a ball thrown from the ground slides and loses
about a third of its speed before it rolls). `--kicks` reads `kickcompare.py --json` files and prints, per build
and type, the kicks' mean distance beside the chart's for their own launches.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kickcompare  # noqa: E402

START = (-6.0, 0.0, 0.10)
FIRST = 2.0     # s: the first throw, after play on
PLACED = 0.3    # m: a sample this near the throw's start and above the ground is the ball just placed
UP = 0.08       # m: above a resting ball's centre (0.042)


def throws(vhs, vzs, first=FIRST, every=8.0, start=START):
    """[(game second, (vh, vz), trainer command)], one per grid point."""
    out, t = [], first
    for vh in vhs:
        for vz in vzs:
            out.append((t, (vh, vz), "(ball (pos %g %g %g) (vel %g 0 %g))" % (start + (vh, vz))))
            t += every
    return out


def measure(rows, sent, start=START):
    """rows: (t, x, y, z[, game time]) of the ball; sent: the throws' send times in order. Per throw (measured vh, measured vz,
    distance from the start to where the ball lay before the next throw), or None where the trace never showed the
    ball placed."""
    out = []
    for i, t0 in enumerate(sent):
        t1 = sent[i + 1] if i + 1 < len(sent) else float("inf")
        seg = [r for r in rows if t0 <= r[0] < t1]
        k = next((j for j, r in enumerate(seg)
                  if math.hypot(r[1] - start[0], r[2] - start[1]) < PLACED and r[3] > UP), None)
        if k is None or k + 2 >= len(seg) or seg[k + 2][0] <= seg[k + 1][0]:
            out.append(None)
            continue
        a, b = seg[k + 1], seg[k + 2]
        dt = b[0] - a[0]
        end = seg[-1]
        out.append((math.hypot(b[1] - a[1], b[2] - a[2]) / dt, (b[3] - a[3]) / dt,
                    math.hypot(end[1] - start[0], end[2] - start[1])))
    return out


def predict(chart, vh, vz):
    """The chart's distance for a launch (vh, vz): bilinear in the grid of measured launches (rows sharing a
    commanded vh), held at the grid's edges. chart: [(vh, vz, distance)] in grid order, vz fastest."""
    groups = []
    for p in chart:
        if not groups or abs(groups[-1][0][0] - p[0]) > 0.05:
            groups.append([])
        groups[-1].append(p)
    along = []
    for g in groups:
        g = sorted(g, key=lambda p: p[1])
        along.append((sum(p[0] for p in g) / len(g), _interp([(p[1], p[2]) for p in g], vz)))
    return _interp(sorted(along), vh)


def _interp(points, x):
    if x <= points[0][0]:
        return points[0][1]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return points[-1][1]


def run(runner, vhs, vzs, every, netns, trial=kickcompare.TRIAL):
    plan = throws(vhs, vzs, every=every)
    seconds = plan[-1][0] + every
    with tempfile.TemporaryDirectory(prefix="launchchart-") as tmp:
        js, tr = os.path.join(tmp, "r.json"), os.path.join(tmp, "t.csv")
        cmd = [sys.executable, trial, "--sync", "--seconds", str(seconds), "--netns", netns, "--quiet",
               "--monitor-step", "0.02", "--at", "0.5", "(playMode PlayOn)"]
        for t, _, c in plan:
            cmd += ["--at", "%g" % t, c]
        cmd += ["--json", js, "--trace", tr, "--players", "%s -h 127.0.0.1 -p 3100 -u 1 -r 0 -t Chart" % runner]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(js) as fh:
            res = json.load(fh)
        rows = kickcompare.ball_rows(tr)
    sent = [c["t_sent"] for c in res.get("commands", []) if c["cmd"].startswith("(ball")]
    if len(sent) != len(plan):
        raise SystemExit("the harness sent %d of %d throws" % (len(sent), len(plan)))
    return [(p[1], m) for p, m in zip(plan, measure(rows, sent))]


def kicks_against(chart, paths):
    """Per (build, type) of kickcompare results: kicks with a launch, their mean distance, the chart's mean."""
    out = {}
    for path in paths:
        with open(path) as fh:
            data = json.load(fh)
        for r in data.get("trials", []):
            if r.get("vh") is None or r.get("vz") is None or r.get("dist") is None:
                continue
            key = "%s type %s" % (r.get("build", "?"), r.get("type", "?"))
            out.setdefault(key, []).append((r["dist"], predict(chart, r["vh"], r["vz"])))
    return {k: (len(v), sum(a for a, _ in v) / len(v), sum(b for _, b in v) / len(v)) for k, v in out.items()}


def floats(text):
    if not re.fullmatch(r"[0-9.]+(,[0-9.]+)*", text):
        raise argparse.ArgumentTypeError("a comma-separated list of speeds: %r" % text)
    return [float(v) for v in text.split(",")]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runner", required=True, help="a player program (the keeper that keeps the game running)")
    ap.add_argument("--vh", type=floats, default=floats("6,6.5,7,7.5,8"))
    ap.add_argument("--vz", type=floats, default=floats("0.5,1.5,2.5,3.5"))
    ap.add_argument("--every", type=float, default=8.0, help="seconds between throws")
    ap.add_argument("--netns", default="chart")
    ap.add_argument("--json")
    ap.add_argument("--kicks", nargs="*", default=[], help="kickcompare.py --json files")
    args = ap.parse_args(argv)
    got = run(args.runner, args.vh, args.vz, args.every, args.netns)
    chart = []
    for (vh, vz), m in got:
        if m is None:
            print("thrown %.2f / %.2f: not seen placed" % (vh, vz))
            continue
        chart.append(m)
        print("thrown %.2f / %.2f: launch %.2f m/s ahead, %.2f up: %.2f m" % ((vh, vz) + m))
    for key, (n, dist, flat) in sorted(kicks_against(chart, args.kicks).items()):
        print("%s: %d kicks, %.2f m; a spinless ball of their launches %.2f m" % (key, n, dist, flat))
    if args.json:
        with open(args.json, "w") as fh:
            json.dump({"chart": chart}, fh)


if __name__ == "__main__":
    main()
