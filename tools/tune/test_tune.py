"""The tuning driver's own logic on a toy problem, without a server: both searches approach the
optimum, a stopped search resumes to the same record as an uninterrupted one, a failing
evaluation is recorded and passed over, concurrent evaluations never share a namespace, a
record of another search is refused, and a namespace prefix of the caller's own is used or refused;
evaluations learn their batch, and every batch leaves a progress line, the best so far and the
search's centre on disk."""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TUNE = os.path.join(HERE, "tune.py")

TOY = '''
import json, os, time
NAME = "toy"
OPT = {"a": 0.3, "b": -0.2, "c": 0.5}
PARAMS = [{"name": "a", "start": 0.0, "step": 0.2, "low": -1, "high": 1},
          {"name": "b", "start": 0.0, "step": 0.2, "low": -1, "high": 1},
          {"name": "c", "start": 0.0, "step": 0.2, "low": -1, "high": 0.45}]
BUSY = os.environ["TOY_BUSY"]

def write(params, directory):
    with open(os.path.join(directory, "candidate.json"), "w") as f:
        json.dump(params, f)

def evaluate(directory, ctx):
    marker = os.path.join(BUSY, ctx.netns)
    fd = os.open(marker, os.O_CREAT | os.O_EXCL)   # fails if another evaluation holds the namespace
    try:
        time.sleep(0.002)
        with open(os.path.join(directory, "candidate.json")) as f:
            p = json.load(f)
        if p["a"] < -0.5:
            raise RuntimeError("toy failure")
        return -sum((p[k] - OPT[k]) ** 2 for k in OPT), {"c": p["c"], "batch": ctx.batch}
    finally:
        os.close(fd)
        os.unlink(marker)
'''

failures = []


def expect(cond, text):
    if not cond:
        failures.append(text)


def tune(tmp, *args):
    cmd = [sys.executable, TUNE, os.path.join(tmp, "toy.py"), "--quiet", "--workdir", tmp] + list(args)
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def progress(log):
    with open(os.path.splitext(log)[0] + ".progress.jsonl") as f:
        return [json.loads(line) for line in f]


def records(path):
    with open(path) as f:
        return [r for r in map(json.loads, f) if "header" not in r]


with tempfile.TemporaryDirectory(prefix="tune-test-") as tmp:
    busy = os.path.join(tmp, "busy")
    os.makedirs(busy)
    os.environ["TOY_BUSY"] = busy
    with open(os.path.join(tmp, "toy.py"), "w") as f:
        f.write(TOY)
    results = []
    for method, evals in (("cmaes", 150), ("coord", 150)):
        log = os.path.join(tmp, method + ".jsonl")
        p = tune(tmp, "--method", method, "--evals", str(evals), "--jobs", "4", "--log", log)
        expect(p.returncode == 0, "%s run failed: %s" % (method, p.stderr))
        recs = records(log)
        good = [r for r in recs if r["score"] is not None]
        best = max(good, key=lambda r: r["score"]) if good else {"score": -9, "params": {}}
        errors = {r.get("error") for r in recs if r["score"] is None}
        expect(errors <= {"RuntimeError: toy failure"}, "%s: unexpected failures %s" % (method, errors))
        # c is bounded at 0.45, so the best reachable score is -0.0025
        expect(best["score"] > -0.0035, "%s: best score %.4f after %d evaluations" % (method, best["score"], len(recs)))
        expect(all(r["params"]["c"] <= 0.45 + 1e-12 for r in recs), "%s left the bounds" % method)
        expect(len({r["index"] for r in recs}) == len(recs), "%s: an evaluation recorded twice" % method)
        results.append("%s best %.4f in %d evaluations" % (method, best["score"], len(recs)))
        with open(os.path.join(tmp, "best", "candidate.json")) as f:
            expect(json.load(f) == best["params"], "%s: best/ does not hold the best candidate" % method)
        # batches: what each evaluation was told, one progress line each, the centre inside the bounds
        told = [r["details"]["batch"] for r in sorted(good, key=lambda r: r["index"])]
        lines = progress(log)
        expect(told == sorted(told) and told[0] == 0, "%s: evaluations told batches %s" % (method, told[:20]))
        expect([ln["batch"] for ln in lines] == list(range(len(lines))) and len(lines) == max(told) + 1,
               "%s: %d progress lines for batches 0-%d" % (method, len(lines), max(told)))
        expect(lines[-1]["best"]["score"] == best["score"], "%s: the progress's best is not the best" % method)
        with open(os.path.join(tmp, "center", "candidate.json")) as f:
            center = json.load(f)
        expect(center == lines[-1]["center"] and center["c"] <= 0.45 + 1e-12,
               "%s: center/ is not the last centre, or outside the bounds: %s" % (method, center))

    # resume: 9 then 21 evaluations give the record of 21 in one go; failed ones are retried
    whole, parts = os.path.join(tmp, "whole.jsonl"), os.path.join(tmp, "parts.jsonl")
    tune(tmp, "--evals", "21", "--jobs", "3", "--log", whole)
    tune(tmp, "--evals", "9", "--jobs", "3", "--log", parts)
    with open(parts, "a") as f:
        f.write('{"index": 9, "par')     # a line cut by an interruption
    p = tune(tmp, "--evals", "21", "--jobs", "3", "--log", parts)
    expect(p.returncode == 0, "resume failed: %s" % p.stderr)
    expect("(12 new)" in p.stdout, "resume re-evaluated recorded points: %s" % p.stdout.strip())
    a = [(r["index"], r["params"], r["score"]) for r in records(whole)]
    b = sorted((r["index"], r["params"], r["score"]) for r in records(parts))
    expect(sorted(a) == b, "resumed record differs from the uninterrupted one")
    expect(progress(parts) == progress(whole), "the resumed search's progress differs from the uninterrupted one")

    p = tune(tmp, "--evals", "21", "--jobs", "3", "--seed", "2", "--log", whole)
    expect(p.returncode == 2 and "another search" in p.stderr, "a record of another search was not refused")

    # a namespace prefix of the caller's own: every evaluation runs in PREFIX-0 .. PREFIX-(J-1); a name the
    # system would not take is refused before anything runs
    own = os.path.join(tmp, "own.jsonl")
    p = tune(tmp, "--evals", "6", "--jobs", "2", "--netns", "helper7", "--log", own)
    used = {r["netns"] for r in records(own)} if os.path.exists(own) else set()
    expect(p.returncode == 0 and used == {"helper7-0", "helper7-1"}, "namespaces with --netns: %s" % sorted(used))
    for bad in ("two words", "a/b", "", "x" * 25):
        p = tune(tmp, "--evals", "2", "--netns", bad, "--log", os.path.join(tmp, "bad.jsonl"))
        expect(p.returncode == 2 and not os.path.exists(os.path.join(tmp, "bad.jsonl")),
               "namespace prefix %r not refused" % bad)

print("tune_driver: %s; resume and refusal checked" % "; ".join(results))
for text in failures:
    print("FAILED: %s" % text)
sys.exit(1 if failures else 0)
