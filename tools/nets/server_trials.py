#!/usr/bin/env python3
"""Runs server_rollout jobs on the real server (sync mode), several side by side, one
network namespace each, and prints one JSON line per job: the rollout's own summary
(arrival time, speed, stop time) and the server's ground truth (falls, distance).

  server_trials.py --build DIR --prefix NS [--parallel 4] [--seconds 40] JOBS
JOBS: a file (or - for stdin) of lines "NAME ARGS..." (ARGS for server_rollout); "--ball X,Y" among the ARGS
is the trial's instead: the trainer puts the ball there (the server's coordinates, y the player's -y).
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
TRIAL = os.environ.get("RCSS3D_TRIAL", "/work/shared/realserver/trial.py")


def parse_summary(text):
    out = {}
    for line in text.splitlines():
        if line.startswith("summary "):
            for word in line.split()[1:]:
                k, _, v = word.partition("=")
                out[k] = v
    return out


def trainer_commands(args):
    """(server_rollout's arguments, the trial's extra arguments): a "--ball X,Y" pair becomes a trainer
    command that places the ball."""
    args, extra = list(args), []
    while "--ball" in args:
        i = args.index("--ball")
        try:
            x, y = (float(v) for v in args[i + 1].split(","))
        except (IndexError, ValueError):
            raise ValueError("--ball needs X,Y")
        extra += ["--cmd", "(ball (pos %.3f %.3f 0.042))" % (x, y)]
        del args[i:i + 2]
    return args, extra


def run_job(build, ns, seconds, name, args):
    with tempfile.TemporaryDirectory() as tmp:
        js = os.path.join(tmp, "t.json")
        res = {"name": name, "args": args}
        try:
            args, extra = trainer_commands(args)
        except ValueError as e:
            res["error"] = str(e)
            return res
        cmd = " ".join([shlex.quote(os.path.join(build, "server_rollout"))] + [shlex.quote(a) for a in args])
        env = dict(os.environ, RCSS3D_NETNS=ns)
        subprocess.run([sys.executable, TRIAL, "--sync", "--kickoff", "--seconds", str(seconds), "--json", js]
                       + extra + ["--players", cmd], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=600)
        try:
            d = json.load(open(js))
            p = d["players"][0]
            res.update(parse_summary(p.get("stdout_tail") or ""))
            # Falls while the rollout ran: the robot is left without commands after it exits.
            end = p.get("exit_time") or float("inf")
            res["gt_falls"] = sum(1 for t in p.get("fall_times") or [] if t <= end + 0.1)
            res["gt_falls_after"] = (p.get("falls") or 0) - res["gt_falls"]
            res["gt_distance"] = p.get("distance_xy")
            res["gt_start"] = p.get("start_pos")
            res["gt_final"] = p.get("final_pos")
            res["gt_up_z_min"] = p.get("up_z_min")
        except (OSError, ValueError, KeyError, IndexError) as e:
            res["error"] = str(e)
        return res


def run_all(build, prefix, parallel, seconds, jobs, on_result=None):
    """Runs (name, args) jobs `parallel` at a time, slot i in namespace PREFIX-i; their results in job order,
    each also handed to on_result (under a lock) as it ends."""
    lock = threading.Lock()
    queue = list(range(len(jobs)))
    results = [None] * len(jobs)

    def worker(slot):
        while True:
            with lock:
                if not queue:
                    return
                k = queue.pop(0)
            r = run_job(os.path.abspath(build), "%s-%d" % (prefix, slot), seconds, *jobs[k])
            with lock:
                results[k] = r
                if on_result:
                    on_result(r)

    threads = [threading.Thread(target=worker, args=(i + 1,)) for i in range(parallel)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("jobs")
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--prefix", default="tune-nets")
    ap.add_argument("--parallel", type=int, default=4)
    ap.add_argument("--seconds", type=float, default=40)
    a = ap.parse_args(argv)
    lines = (sys.stdin if a.jobs == "-" else open(a.jobs)).read().splitlines()
    jobs = [(j[0], j[1:]) for j in (shlex.split(l) for l in lines if l.strip() and not l.startswith("#"))]
    run_all(a.build, a.prefix, a.parallel, a.seconds, jobs, lambda r: print(json.dumps(r), flush=True))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
