"""The keeper's crouches ("hockey" poses) and their get-ups on the real server.

Each trial beams one behaviour runner to the keeper's spot and plays one crouch, holds it for a while (the
keeper holds a crouch until the shot is over), then the get-up the player takes from it: GetUpFromHockey after
GoalieHockey and the hockey side steps, GoalieHockeyGetUp after GoalieHockeyGround. The
chain is written as one behaviour file (the crouch's slots, a hold, the get-up's slots) into a scratch data
directory. A trial passes when the torso never tips over (up-vector z at least 0.6; a deep crouch may take it under
the fallen height) and the robot stands 2 s after the get-up.

    python3 tools/keeper/hockey.py [--types 0,2,4] [--trials 10] [--jobs 2] [--data-dir DIR] [--play-on]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "tune"))
import harness  # noqa: E402  tools/tune/harness.py
TRIAL = os.environ.get("REALSERVER_TRIAL") or os.path.normpath(os.path.join(ROOT, "..", "shared", "realserver",
                                                                             "trial.py"))
# crouch, get-up
# (the side blocks GoalieHockeyLeft/Right are dives: the robot lies after them)
CHAINS = [("goalie/GoalieHockey.xml", "getup/GetUpFromHockey.xml"),
          ("goalie/GoalieHockeyGround.xml", "goalie/GoalieHockeyGetUp.xml")]
KEY = "movs/keepertest/Chain.xml"
AFTER = 2.0


def read_slots(path):
    text = open(path, encoding="latin-1").read()
    head = text[:text.index("<behavior")]
    btype = re.search(r'<behavior [^>]*type="([^"]+)"', text).group(1)
    slots = re.findall(r'(<slot name="[^"]*" delta="([^"]*)"[^>]*>.*?</slot>)', text, re.S)
    return head, btype, [(s, float(d)) for s, d in slots]


def chain_file(data, crouch, getup, hold):
    head, _, first = read_slots(os.path.join(data, "movs", crouch))
    _, btype, second = read_slots(os.path.join(data, "movs", getup))
    slots = [s for s, _ in first]
    if hold > 0:
        # the crouch's last pose again
        slots.append(re.sub(r'delta="[^"]*"', 'delta="%g"' % hold, first[-1][0], count=1))
    slots += [s for s, _ in second]
    length = sum(d for _, d in first) + hold + sum(d for _, d in second)
    return (head + '<behavior name="KeeperChain" type="%s">\n  ' % btype + "\n  ".join(slots) + "\n</behavior>\n",
            length)


def run_one(args, robot_type, chain, i, ns):
    hold = [0.0, 0.6, 1.5, 3.0, 0.3][i % 5]
    heading = [0, 20, -20, 10, -10][(i // 5) % 5]
    with tempfile.TemporaryDirectory(prefix="hockey-") as tmp:
        text, length = chain_file(args.data, chain[0], chain[1], hold)
        path = os.path.join(tmp, "data", KEY)
        os.makedirs(os.path.dirname(path))
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        # the runner reads one data directory: the candidate's files go next to the chain
        if args.data_dir:
            subprocess.run(["cp", "-r", os.path.abspath(args.data_dir) + "/.", os.path.join(tmp, "data")], check=True)
        run_s = length + AFTER + 0.5
        runner = ("%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b -14.3 0 %d --data-dir %s --behaviour %s --seconds %.2f"
                  % (args.runner, robot_type, heading, os.path.join(tmp, "data"), KEY, run_s))
        out = os.path.join(tmp, "r.json")
        cmd = [sys.executable, TRIAL, "--sync", "--seconds", "%.2f" % (run_s + 2.0), "--netns", ns, "--json", out,
               "--quiet", "--soccer-var", "NotStandingMaxTime=1000"]
        if args.play_on:
            # the server freezes self-colliding joints only in play on
            runner += " --wait-play-on"
            cmd += ["--kickoff", "Left"]
        cmd += ["--players", runner]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=ROOT)
        try:
            res = json.load(open(out))
            p = res["players"][0]
        except (OSError, ValueError, KeyError, IndexError):
            return {"type": robot_type, "chain": chain[0], "ok": None, "why": "no result"}
        # a deep crouch may take the torso under the fallen height; what counts is that it never tips over
        ok = bool(p.get("upright_at_end")) and (p.get("up_z_min") or 0) >= 0.6 and p.get("connected")
        return {"type": robot_type, "chain": chain[0], "hold": hold, "heading": heading, "ok": bool(ok),
                "falls": p.get("falls"), "fall_times": p.get("fall_times"), "torso_z_min": p.get("torso_z_min"),
                "up_z_min": p.get("up_z_min")}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--types", default="0,2,4")
    ap.add_argument("--trials", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--chains", default="all", help="comma-separated crouch keys (goalie/GoalieHockey.xml, ...)")
    ap.add_argument("--data-dir", help="candidate files over the player's data")
    ap.add_argument("--ns-prefix", default="tune-keeper-h")
    ap.add_argument("--runner", default=os.path.join(ROOT, "build", "runner"))
    ap.add_argument("--play-on", action="store_true", help="after the kick-off, as in a game")
    ap.add_argument("--json")
    args = ap.parse_args()
    args.data = os.path.join(ROOT, "data")
    if args.data_dir and os.path.isdir(os.path.join(args.data_dir, "movs")):
        # crouch and get-up files come from the candidate where it has them
        merged = tempfile.mkdtemp(prefix="hockey-data-")
        subprocess.run(["cp", "-r", os.path.join(ROOT, "data", "movs"), merged], check=True)
        subprocess.run(["cp", "-r", os.path.join(args.data_dir, "movs"), merged], check=True)
        args.data = merged
    chains = CHAINS if args.chains == "all" else [c for c in CHAINS if c[0] in args.chains.split(",")]
    types = [int(t) for t in args.types.split(",")]
    specs = [(t, c, i) for t in types for c in chains for i in range(args.trials)]
    runs = harness.map_in_namespaces(args.ns_prefix, args.jobs, lambda spec, ns: run_one(args, *spec, ns), specs)
    summary = {}
    for r in runs:
        key = "type %d %s" % (r["type"], os.path.basename(r["chain"])[:-4])
        s = summary.setdefault(key, [0, 0])
        s[0] += 1 if r["ok"] else 0
        s[1] += 1
    for r in runs:
        if not r["ok"]:
            print(json.dumps(r))
    for k, (ok, n) in summary.items():
        print("%-32s %d/%d upright" % (k, ok, n))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"summary": summary, "runs": runs}, f, indent=1)


if __name__ == "__main__":
    main()
