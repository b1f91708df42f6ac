"""The keeper's low block to its left (movs/goalie/GoalieHockeyLeft.xml; GoalieHockeyRight is its mirror) against
balls rolled close beside it, the ones the keeper's decision meets with a block rather than a dive.

Each trial beams one behaviour runner to the keeper's spot facing the field and, when the play mode turns PlayOn,
plays the block, holds it, then its get-up (GetUpFromHockey) as one behaviour file; in the same trainer message a
ball is set rolling along x at the keeper's left. Without --params it measures the player's file (today the dive: kept is what counts, the
robot lies after it). A --params candidate is a standing lunge whose pose is written by the motion generator's own
pose solver (tools/movs/motiongen.py), so every candidate passes the generator's checks (a candidate that does not
scores nothing); none reached a ball 0.2 m out. Score per trial: the ball kept out of the goal (in full when it ends in front of the keeper, half
when it ends behind it, where the keeper would play it toward its goal), a small term for touching it, and the
robot upright throughout and at the end. Also a problem module of the tuning driver (tools/tune/tune.py).

    python3 tools/keeper/block.py [--params JSON] [--type 0] [--reps 1] [--jobs 2]
    /usr/bin/python3 tools/tune/tune.py tools/keeper/block.py --evals 100 --jobs 1    # tune

Needs root (network namespaces), like trial.py.
"""
import argparse
import csv
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "movs"))
import dive  # noqa: E402
import hockey  # noqa: E402
import motiongen  # noqa: E402

NAME = "keepblk"
KEY = "movs/goalie/GoalieHockeyLeft.xml"
CHAIN = "movs/keepertest/Block.xml"
TYPE = int(os.environ.get("KEEPER_BLOCK_TYPE", "0"))
HOLD = 1.0
AFTER = 2.0
# (ball y at the keeper, start distance ahead of the keeper, speed): about 0.5 s from the start of the block
SHOTS = [(0.2, 4.5, 15.0), (0.3, 4.5, 15.0), (0.4, 4.5, 15.0)]

PARAMS = [
    {"name": "hip_z", "start": 0.175, "step": 0.015, "low": 0.13, "high": 0.22},
    {"name": "roll", "start": -6, "step": 6, "low": -30, "high": 10},
    {"name": "lean", "start": 0, "step": 8, "low": -10, "high": 40},
    {"name": "lfoot_y", "start": 0.17, "step": 0.03, "low": 0.06, "high": 0.3},
    {"name": "rfoot_y", "start": -0.08, "step": 0.03, "low": -0.2, "high": -0.03},
    {"name": "larm1", "start": -40, "step": 20, "low": -120, "high": 90},
    {"name": "larm2", "start": 85, "step": 15, "low": -1, "high": 95},
    {"name": "rarm1", "start": -70, "step": 20, "low": -120, "high": 90},
    {"name": "rarm2", "start": -20, "step": 15, "low": -95, "high": 1},
    {"name": "lunge", "start": 0.24, "step": 0.06, "low": 0.1, "high": 0.5},
]

ARMS = "pose armsLow     larm1=-70 rarm1=-70 larm2=25 rarm2=-25 larm3=0 rarm3=0 larm4=-30 rarm4=30\n" \
       "pose hockey        armsLow hip=(0,0,0.195) lfoot=(0,0.1,0.05) rfoot=(0,-0.1,0.05) balance=both\n"


def description(params):
    """The motions.txt lines of the candidate block (pose and file)."""
    p = params
    pose = ("pose blockLeft     hockey hip=(0,0,%.3f) roll=%d lean=%d lfoot=(0,%.3f,0.05) rfoot=(0,%.3f,0.05) "
            "larm1=%d larm2=%d rarm1=%d rarm2=%d" % (p["hip_z"], round(p["roll"]), round(p["lean"]), p["lfoot_y"],
                                                    p["rfoot_y"], round(p["larm1"]), round(p["larm2"]),
                                                    round(p["rarm1"]), round(p["rarm2"])))
    lunge = max(0.02, round(p["lunge"] / 0.02) * 0.02)
    return "\n".join([pose, "file goalie/GoalieHockeyLeft.xml type=ExpediteSlotBehavior2 "
                      "note=short_low_block_to_the_left", "  slot lunge %g blockLeft support=both" % lunge,
                      "  slot hold 0.3 blockLeft support=both"])


def write(params, directory):
    """Writes the block file, or raises motiongen.DescError when the generator's checks refuse it."""
    with tempfile.TemporaryDirectory(prefix="block-") as tmp:
        desc = os.path.join(tmp, "motions.txt")
        with open(desc, "w") as f:
            f.write(ARMS + description(params) + "\n")
        gen = motiongen.Generator()
        gen.read(desc, desc)
        gen.build()
        fd = gen.files["goalie/GoalieHockeyLeft.xml"]
        gen.check_slots(fd)
        text = motiongen.post_process(fd.key, gen.text_of(fd))
    path = os.path.join(directory, KEY)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))


def chain(directory):
    """A data directory under directory with the candidate's block and the chain file (block, hold, the player's
    get-up); returns (data directory, chain seconds)."""
    data = os.path.join(directory, "run-data")
    own = os.path.join(directory, KEY)
    crouch = os.path.abspath(own) if os.path.isfile(own) else KEY[len("movs/"):]
    text, length = hockey.chain_file(os.path.join(ROOT, "data"), crouch, "getup/GetUpFromHockey.xml", HOLD)
    path = os.path.join(data, CHAIN)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)
    return data, length


def players(runner, robot_type, data_dir, seconds):
    return ["%s -h 127.0.0.1 -p 3100 -u 1 -r %d -b %.2f 0 0 --wait-play-on --data-dir %s --behaviour %s --seconds %.1f"
            % (runner, robot_type, dive.KEEPER_X, data_dir, CHAIN, seconds)]


def judge(result, rows, y):
    r = dive.judge(result, rows, y)
    p = (result.get("players") or [{}])[0]
    r["upright"] = bool(p.get("upright_at_end")) and (p.get("up_z_min") or 0) >= 0.6
    r["in_front"] = r["ball_final"][0] > dive.KEEPER_X
    return r


def score(runs):
    s = 0.0
    for r in runs:
        if r["kept"]:
            s += 1.0 if r["in_front"] else 0.5
        s += 0.5 if r["upright"] else 0.0
        # a touched ball leaves its line
        s += 0.3 * min(1.0, abs(r["ball_final"][1] - r["y"]) / 0.1)
    return s


def evaluate(directory, ctx):
    data, length = chain(directory)
    seconds = length + AFTER
    runs = []
    for i, (y, dist, speed) in enumerate(SHOTS):
        trace = os.path.join(directory, "trace%d.csv" % i)
        for attempt in range(3):
            result = ctx.run_trial(players(ctx.program("runner"), TYPE, data, seconds), seconds + 1.5,
                                   run_dir=os.path.join(directory, "trial%d" % i),
                                   at=dive.shot_commands(y, dist, speed),
                                   soccer_vars=["NotStandingMaxTime=1000", "BeamNoiseXY=0", "BeamNoiseAngle=0"],
                                   extra=["--trace", trace])
            try:
                runs.append(judge(result, dive.read_trace(trace), y))
                break
            except dive.Retry:
                if attempt == 2:
                    raise
    return score(runs), {"runs": runs}


def measure_once(args, shot, ns, directory, seconds):
    y, dist, speed = shot
    with tempfile.TemporaryDirectory(prefix="block-") as tmp:
        out, trace = os.path.join(tmp, "r.json"), os.path.join(tmp, "t.csv")
        cmd = [sys.executable, dive.TRIAL, "--sync", "--seconds", str(seconds + 1.5), "--netns", ns, "--json", out,
               "--trace", trace, "--quiet", "--soccer-var", "NotStandingMaxTime=1000", "--soccer-var",
               "BeamNoiseXY=0", "--soccer-var", "BeamNoiseAngle=0", "--players"]
        cmd += players(args.runner, args.type, directory, seconds)
        for t, sexp in dive.shot_commands(y, dist, speed):
            cmd += ["--at", str(t), sexp]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=ROOT)
        with open(out) as f:
            result = json.load(f)
        with open(trace) as f:
            return judge(result, list(csv.DictReader(f)), y)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--params", help="JSON object of parameters over their start values (default: the player's file)")
    ap.add_argument("--motions", action="store_true", help="print the --params candidate's motions.txt lines and stop")
    ap.add_argument("--type", type=int, default=0)
    ap.add_argument("--reps", type=int, default=1)
    ap.add_argument("--crouch", help="another crouch's key (e.g. movs/goalie/GoalieHockey.xml) from --data-dir or the "
                    "player's data, instead of the candidate block")
    ap.add_argument("--data-dir", help="with --crouch: candidate files")
    ap.add_argument("--ys", help="comma-separated ball offsets to the keeper's left (default 0.2,0.3,0.4)")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--ns-prefix", default="tune-keep-b")
    ap.add_argument("--runner", default=os.path.join(ROOT, "build", "runner"))
    args = ap.parse_args()
    global KEY
    directory = tempfile.mkdtemp(prefix="block-cand-")
    if args.crouch:
        KEY = args.crouch
        if args.data_dir and os.path.isfile(os.path.join(args.data_dir, KEY)):
            os.makedirs(os.path.dirname(os.path.join(directory, KEY)))
            subprocess.run(["cp", os.path.join(args.data_dir, KEY), os.path.join(directory, KEY)], check=True)
    shots = [(float(y), 4.5, 15.0) for y in args.ys.split(",")] if args.ys else SHOTS
    if args.params:
        params = {p["name"]: p["start"] for p in PARAMS}
        params.update(json.loads(args.params))
        if args.motions:
            print(description(params))
            return
        write(params, directory)
    data, length = chain(directory)
    seconds = length + AFTER
    def job(shot, ns):
        for attempt in range(3):
            try:
                return measure_once(args, shot, ns, data, seconds)
            except dive.Retry:
                if attempt == 2:
                    raise

    runs = dive.harness.map_in_namespaces(args.ns_prefix, args.jobs, job, shots * args.reps)
    for r in runs:
        print(json.dumps(r))
    print(json.dumps({"type": args.type, "kept": sum(r["kept"] for r in runs), "in_front": sum(
        r["kept"] and r["in_front"] for r in runs), "upright": sum(r["upright"] for r in runs), "trials": len(runs),
        "score_per_3": round(score(runs) * 3 / len(runs), 2)}))


if __name__ == "__main__":
    main()
