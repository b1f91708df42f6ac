#!/usr/bin/python3
"""Tuning driver: searches a problem's parameters by evaluating candidates side by side.

    /usr/bin/python3 tools/tune/tune.py PROBLEM.py [--method cmaes|coord] [--evals N] [--jobs J]
                                        [--workdir DIR] [--log FILE] [--seed S] [--popsize P] [--keep]

A problem is a small Python module (see README.md next to this file): PARAMS (name, start, step,
low, high), write(params, directory) turning a parameter dict into candidate files, and
evaluate(directory, ctx) returning (score, details), higher is better. Every evaluation runs in a
scratch directory of its own with a network namespace of its own (tune-NAME-SLOT, one slot per
job) and is recorded as one JSON line; running the same command again resumes from the record.
"""
import argparse
import concurrent.futures
import importlib.util
import json
import math
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class TuneError(Exception):
    pass


# ---------------------------------------------------------------------------
# Problem modules
# ---------------------------------------------------------------------------

class Param:
    def __init__(self, spec):
        try:
            self.name = str(spec["name"])
            self.start = float(spec["start"])
            self.step = float(spec["step"])
            self.low = float(spec.get("low", -math.inf))
            self.high = float(spec.get("high", math.inf))
        except (KeyError, TypeError, ValueError) as exc:
            raise TuneError("parameter %r: needs name, start and step as numbers (%s)" % (spec, exc))
        if not self.step > 0 or not self.low <= self.start <= self.high:
            raise TuneError("parameter %s: step must be > 0 and low <= start <= high" % self.name)


class Problem:
    def __init__(self, path):
        if not os.path.isfile(path):
            raise TuneError("problem module %s not found" % path)
        spec = importlib.util.spec_from_file_location("tune_problem", path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        self.path = os.path.abspath(path)
        self.module = module
        self.name = getattr(module, "NAME", os.path.splitext(os.path.basename(path))[0])
        if not all(c.isalnum() or c in "_-" for c in self.name) or not 0 < len(self.name) <= 20:
            raise TuneError("problem name %r: use 1 to 20 letters, digits, '_' or '-'" % self.name)
        for attr in ("PARAMS", "write", "evaluate"):
            if not hasattr(module, attr):
                raise TuneError("problem module %s lacks %s" % (path, attr))
        self.params = [Param(p) for p in module.PARAMS]
        if not self.params or len({p.name for p in self.params}) != len(self.params):
            raise TuneError("PARAMS must name at least one parameter, each once")

    def to_values(self, y):
        """Parameter dict of a point in step units around the start."""
        return {p.name: p.start + p.step * v for p, v in zip(self.params, y)}

    def clip(self, y):
        """The point moved inside the bounds (in step units)."""
        out = []
        for p, v in zip(self.params, y):
            lo, hi = (p.low - p.start) / p.step, (p.high - p.start) / p.step
            out.append(min(max(float(v), lo), hi))
        return out


class Context:
    """What evaluate() gets besides the candidate directory."""

    def __init__(self, netns, index, build_dir, batch=0):
        self.netns = netns                  # this evaluation's own network namespace
        self.index = index                  # evaluation number (0, 1, ...)
        self.batch = batch                  # the search's batch (a CMA-ES generation): 0, 1, ...
        self.source_dir = SOURCE_DIR
        self.build_dir = build_dir
        self.trial = os.environ.get("REALSERVER_TRIAL") or os.path.join(
            SOURCE_DIR, "..", "shared", "realserver", "trial.py")
        self.server_root = os.environ.get("RCSS3D_ROOT") or "/opt/rcssserver3d"

    def program(self, name):
        """Path of a program of the build tree (e.g. "teamagent", "tools/runner/runner")."""
        path = os.path.join(self.build_dir, name)
        if not os.access(path, os.X_OK):
            raise TuneError("%s not built" % path)
        return path

    def run_trial(self, players, seconds, run_dir, kickoff=None, at=(), soccer_vars=(), extra=(),
                  sync=True):
        """One trial.py run in this evaluation's namespace; returns its JSON result, with the
        harness's exit status under "status". Server and player output stay in run_dir.

        In sync mode the server can wait for ever on a connecting player (its robot is never built
        when the player's scene message comes a few cycles late, on a busy machine); such a trial,
        where a running player got no robot, is run again, at most twice ("connect_retries")."""
        result, retries = harness.rerun_stalled(
            lambda: self._trial_once(players, seconds, run_dir, kickoff, at, soccer_vars, extra, sync),
            lambda r: any("no robot appeared" in e for e in r.get("errors", [])))
        result["connect_retries"] = retries
        return result

    def _trial_once(self, players, seconds, run_dir, kickoff, at, soccer_vars, extra, sync):
        out = os.path.join(run_dir, "result.json")
        cmd = harness.command(self.trial, self.netns, players, seconds, out, self.server_root, sync, kickoff, at,
                              soccer_vars, ["--run-dir", run_dir, "--keep", "--connect-timeout", "10"], extra)
        shutil.rmtree(run_dir, ignore_errors=True)
        os.makedirs(run_dir)
        proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              stdin=subprocess.DEVNULL)
        if not os.path.isfile(out):
            raise TuneError("trial made no measurement (status %d): %s"
                            % (proc.returncode, proc.stderr.strip()[-500:]))
        with open(out) as f:
            result = json.load(f)
        result["status"] = proc.returncode
        return result


# ---------------------------------------------------------------------------
# Searches: ask() proposes points (in step units around the start), tell() takes their scores
# (higher is better; None for a failed evaluation). Both are deterministic for a seed, so a
# resumed run replays the recorded scores and continues where it stopped.
# ---------------------------------------------------------------------------

class CoordinateSearch:
    """Compass search: all points one step away along each axis are evaluated together; the
    best one that beats the current point is taken, else every step is halved."""

    def __init__(self, problem, seed, popsize):
        self.problem = problem
        self.x = [0.0] * len(problem.params)
        self.score = None
        self.steps = [1.0] * len(problem.params)
        self.started = False

    def ask(self):
        if not self.started:
            return [self.x]
        points = []
        for i, s in enumerate(self.steps):
            for sign in (1.0, -1.0):
                y = list(self.x)
                y[i] += sign * s
                y = self.problem.clip(y)
                if y != self.x and y not in points:
                    points.append(y)
        return points

    def center(self):
        return self.x

    def tell(self, points, scores):
        if not self.started:
            self.started = True
            self.score = scores[0]
            return
        best = None
        for y, s in zip(points, scores):
            if s is not None and (best is None or s > best[1]):
                best = (y, s)
        if best is not None and (self.score is None or best[1] > self.score):
            self.x, self.score = best
        else:
            self.steps = [s * 0.5 for s in self.steps]

    def done(self):
        return self.started and max(self.steps) < 1e-3


class CMAES:
    """CMA-ES (rank-mu and rank-one update, cumulative step size) in step units; points outside
    the bounds are moved onto them and enter the update where they were evaluated."""

    def __init__(self, problem, seed, popsize):
        try:
            import numpy as np
        except ImportError:
            raise TuneError("CMA-ES needs numpy: run with Debian's /usr/bin/python3 (python3-numpy)")
        self.np = np
        n = len(problem.params)
        self.problem = problem
        self.n = n
        self.rng = np.random.default_rng(seed)
        self.lam = max(popsize or 0, 4 + int(3 * math.log(n)), 2)
        self.mu = self.lam // 2
        w = np.log(self.mu + 0.5) - np.log(np.arange(1, self.mu + 1))
        self.w = w / w.sum()
        self.mueff = 1.0 / np.sum(self.w ** 2)
        mueff = self.mueff
        self.cc = (4 + mueff / n) / (n + 4 + 2 * mueff / n)
        self.cs = (mueff + 2) / (n + mueff + 5)
        self.c1 = 2 / ((n + 1.3) ** 2 + mueff)
        self.cmu = min(1 - self.c1, 2 * (mueff - 2 + 1 / mueff) / ((n + 2) ** 2 + mueff))
        self.damps = 1 + 2 * max(0.0, math.sqrt((mueff - 1) / (n + 1)) - 1) + self.cs
        self.chin = math.sqrt(n) * (1 - 1 / (4 * n) + 1 / (21 * n * n))
        self.mean = np.zeros(n)
        self.sigma = 1.0
        self.C = np.eye(n)
        self.pc = np.zeros(n)
        self.ps = np.zeros(n)
        self.gen = 0

    def ask(self):
        np = self.np
        vals, vecs = np.linalg.eigh(self.C)
        self.B, self.D = vecs, np.sqrt(np.maximum(vals, 1e-20))
        z = self.rng.standard_normal((self.lam, self.n))
        ys = self.mean + self.sigma * (z * self.D) @ self.B.T
        return [self.problem.clip(y) for y in ys]

    def center(self):
        return self.problem.clip(self.mean)

    def tell(self, points, scores):
        np = self.np
        if len(points) < self.lam:
            return      # a batch cut short by the budget
        costs = [math.inf if s is None else -s for s in scores]
        order = sorted(range(len(points)), key=lambda i: costs[i])[:self.mu]
        y = np.array([points[i] for i in order])
        old = self.mean
        self.mean = self.w @ y
        step = (self.mean - old) / self.sigma
        inv_sqrt_c = self.B @ np.diag(1 / self.D) @ self.B.T
        self.ps = (1 - self.cs) * self.ps + math.sqrt(self.cs * (2 - self.cs) * self.mueff) * inv_sqrt_c @ step
        self.gen += 1
        norm_ps = np.linalg.norm(self.ps)
        hsig = norm_ps / math.sqrt(1 - (1 - self.cs) ** (2 * self.gen)) / self.chin < 1.4 + 2 / (self.n + 1)
        self.pc = (1 - self.cc) * self.pc + hsig * math.sqrt(self.cc * (2 - self.cc) * self.mueff) * step
        art = (y - old) / self.sigma
        self.C = ((1 - self.c1 - self.cmu) * self.C
                  + self.c1 * (np.outer(self.pc, self.pc) + (1 - hsig) * self.cc * (2 - self.cc) * self.C)
                  + self.cmu * art.T @ np.diag(self.w) @ art)
        self.C = (self.C + self.C.T) / 2
        self.sigma *= math.exp((self.cs / self.damps) * (norm_ps / self.chin - 1))

    def done(self):
        return self.sigma * max(self.D) < 1e-6 if hasattr(self, "D") else False


METHODS = {"cmaes": CMAES, "coord": CoordinateSearch}


# ---------------------------------------------------------------------------
# Driver
# ---------------------------------------------------------------------------

def read_log(path):
    """Header and records by index; a last line cut by an interruption is dropped from the file,
    so that new records start on a line of their own."""
    header, records = None, {}
    if not os.path.isfile(path):
        return header, records
    with open(path) as f:
        lines = f.read().split("\n")
    complete = lines[:-1]
    if lines[-1].strip():
        with open(path, "w") as f:
            f.write("".join(line + "\n" for line in complete))
    for n, line in enumerate(complete, 1):
        if not line.strip():
            continue
        try:
            rec = json.loads(line)
            if "header" in rec:
                header = rec["header"]
            else:
                records[int(rec["index"])] = rec
        except (ValueError, KeyError, TypeError):
            raise TuneError("%s line %d is not a record" % (path, n))
    return header, records


def same_point(a, b):
    return all(math.isclose(a[k], b.get(k, math.nan), rel_tol=1e-9, abs_tol=1e-12) for k in a) \
        and len(a) == len(b)


class Driver:
    def __init__(self, problem, args):
        self.problem = problem
        self.args = args
        self.build_dir = os.path.abspath(args.build or os.path.join(SOURCE_DIR, "build"))
        self.workdir = os.path.abspath(args.workdir or os.path.join(self.build_dir, "tune", problem.name))
        self.log_path = os.path.abspath(args.log or os.path.join(self.workdir, "evals.jsonl"))
        self.progress_path = os.path.splitext(self.log_path)[0] + ".progress.jsonl"
        self.slots = queue.Queue()
        for i in range(args.jobs):
            self.slots.put("%s-%d" % (args.netns or "tune-" + problem.name, i))
        self.lock = threading.Lock()
        self.best = None
        self.evaluated = 0      # new evaluations of this run
        self.reused = 0

    def header(self):
        return {"problem": self.problem.name, "method": self.args.method, "seed": self.args.seed,
                "popsize": self.args.popsize,
                "params": [[p.name, p.start, p.step, p.low, p.high] for p in self.problem.params]}

    def evaluate(self, index, values, batch):
        netns = self.slots.get()
        directory = os.path.join(self.workdir, "eval-%d" % index)
        t0 = time.monotonic()
        rec = {"index": index, "batch": batch, "params": values, "netns": netns}
        try:
            shutil.rmtree(directory, ignore_errors=True)
            os.makedirs(directory)
            self.problem.module.write(dict(values), directory)
            score, details = self.problem.module.evaluate(directory, Context(netns, index, self.build_dir, batch))
            score = float(score)
            if math.isnan(score):
                raise TuneError("score is NaN")
            rec.update(score=score, details=details)
        except Exception as exc:    # recorded; the search treats it as the worst score
            rec.update(score=None, error="%s: %s" % (type(exc).__name__, exc))
        finally:
            self.slots.put(netns)
        rec["wall_s"] = round(time.monotonic() - t0, 3)
        rec["time"] = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
        if not self.args.keep and rec["score"] is not None:
            shutil.rmtree(directory, ignore_errors=True)
        with self.lock:
            with open(self.log_path, "a") as f:
                f.write(json.dumps(rec) + "\n")
        return rec

    def note(self, rec, reused):
        if rec["score"] is not None and (self.best is None or rec["score"] > self.best["score"]):
            self.best = rec
        if not self.args.quiet and not reused:
            what = "score %.6g" % rec["score"] if rec["score"] is not None else "FAILED %s" % rec["error"]
            best = "%.6g" % self.best["score"] if self.best else "-"
            print("eval %d [%s] %s (best %s) %.1f s" % (rec["index"], rec["netns"], what, best,
                                                        rec["wall_s"]), flush=True)

    def run(self):
        os.makedirs(self.workdir, exist_ok=True)
        header, records = read_log(self.log_path)
        if header is None and records:
            raise TuneError("%s has records but no header line" % self.log_path)
        if header is not None and header != json.loads(json.dumps(self.header())):
            raise TuneError("%s was written by another search (%s); use another --log or the same settings"
                            % (self.log_path, header))
        if header is None:
            with open(self.log_path, "w") as f:
                f.write(json.dumps({"header": self.header()}) + "\n")
        search = METHODS[self.args.method](self.problem, self.args.seed, self.args.popsize)
        index, batch = 0, 0
        # rewritten on every run: a resumed search replays its batches into it
        with open(self.progress_path, "w"):
            pass
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.args.jobs) as pool:
            while index < self.args.evals and not search.done():
                points = search.ask()[:self.args.evals - index]
                futures = []
                for y in points:
                    values = self.problem.to_values(y)
                    old = records.get(index)
                    if old is not None and old.get("score") is not None:
                        if not same_point(values, old["params"]):
                            raise TuneError("evaluation %d in %s has other parameters than this search "
                                            "proposes; use another --log" % (index, self.log_path))
                        futures.append((old, True))
                    else:
                        futures.append((pool.submit(self.evaluate, index, values, batch), False))
                    index += 1
                recs = []
                for item, reused in futures:
                    rec = item if reused else item.result()
                    self.reused += reused
                    self.evaluated += not reused
                    self.note(rec, reused)
                    recs.append(rec)
                search.tell(points, [r["score"] for r in recs])
                self.progress(batch, recs, self.problem.to_values(search.center()))
                batch += 1
        return self.best

    def progress(self, batch, recs, center):
        """One line per batch in LOG.progress.jsonl; the best so far and the search's centre are
        written out (best/, center/), so that a search stopped at any time leaves both on disk."""
        scores = [r["score"] for r in recs if r["score"] is not None]
        line = {"batch": batch, "evaluations": len(recs), "failed": len(recs) - len(scores),
                "mean_score": sum(scores) / len(scores) if scores else None,
                "batch_best": max(scores) if scores else None, "center": center,
                "best": {k: self.best[k] for k in ("index", "batch", "score", "params") if k in self.best}
                if self.best else None}
        with open(self.progress_path, "a") as f:
            f.write(json.dumps(line) + "\n")
        self.write_best()
        self.write_files("center", center)

    def write_best(self):
        if self.best is None:
            return None
        return self.write_files("best", self.best["params"])

    def write_files(self, name, params):
        directory = os.path.join(self.workdir, name)
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        self.problem.module.write(dict(params), directory)
        return directory


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("problem", help="problem module (a .py file)")
    ap.add_argument("--method", choices=sorted(METHODS), default="cmaes")
    ap.add_argument("--evals", type=int, default=100, help="evaluations in all, resumed ones included")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                    help="evaluations side by side, one namespace each (default: the machine's cores)")
    ap.add_argument("--netns", help="namespace prefix: PREFIX-0 ... PREFIX-(J-1) (default tune-NAME)")
    ap.add_argument("--workdir", help="scratch and record directory (default BUILD/tune/NAME)")
    ap.add_argument("--log", help="JSON-lines record (default WORKDIR/evals.jsonl)")
    ap.add_argument("--build", help="build directory with the programs (default build/ of the project)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--popsize", type=int, help="CMA-ES population (default max(4 + 3 ln n, jobs))")
    ap.add_argument("--keep", action="store_true", help="keep every evaluation's directory")
    ap.add_argument("--quiet", action="store_true", help="no line per evaluation")
    args = ap.parse_args(argv)
    if args.evals < 1 or args.jobs < 1 or (args.popsize is not None and args.popsize < 2):
        ap.error("--evals and --jobs must be at least 1, --popsize at least 2")
    if args.netns is not None and not (all(c.isalnum() or c in "_-" for c in args.netns) and 0 < len(args.netns) <= 24):
        ap.error("--netns: use 1 to 24 letters, digits, '_' or '-'")
    if args.popsize is None and args.method == "cmaes":
        args.popsize = args.jobs
    try:
        problem = Problem(args.problem)
        driver = Driver(problem, args)
        best = driver.run()
        best_dir = driver.write_best()
    except TuneError as exc:
        print("tune.py: %s" % exc, file=sys.stderr)
        return 2
    if best is None:
        print("tune.py: no evaluation succeeded (see %s)" % driver.log_path, file=sys.stderr)
        return 1
    print("tune.py: %s %s: %d evaluations (%d new), best score %.6g at evaluation %d: %s; files in %s"
          % (problem.name, args.method, driver.evaluated + driver.reused, driver.evaluated, best["score"],
             best["index"], " ".join("%s=%.6g" % kv for kv in best["params"].items()), best_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
