#!/usr/bin/env python3
"""Evolution strategy over a stop network's weights, judged on the real server (sync mode) by stops from full speed
as the stop measurement runs them (server_rollout --stop-after, as server_jobs.py stops writes the jobs).

  es_stops.py STOP.bin OUTDIR --cells sprint:0,sprint:4 [--use FILE.bin=PATH ...] [--blocks gains] [--pairs 20]
              [--iterations 100] [--sigma 0.05] [--lr 0.01] [--seed 1] [--penalty 2] [--fall-weight 0.5]
              [--stand-floor 0]
              [--checkpoint 5] [--eval-stops 0] [--after-stop stand,walk] [--parallel 3] [--prefix es-stops]
              [--build DIR] [--data DIR]

Stop k of an iteration: the clone of a cell (skill:type, the cells in turn) alone toward a target at 0, +-20 or
+-45 degrees, stopped 4-6 s into its run, the stand pose after the stop (or, with --after-stop walk, the walk on
the spot; a list such as stand,walk takes them in turn within each cell, as the runner and a game hand a finished
stop over), the episode ending 2.5 s after the stop's start. Each perturbation runs with + and - on the same stop.
The candidates' network directory holds the shipped files (--data) with the candidate as STOP's name (or --name)
and the --use files in place of theirs (e.g. a faster sprint the stop must hold after).
Fitness of a stop: minus the seconds until the robot stood still (gyro below 25 degrees/s for 0.2 s), -2.5 when it
never stood within the episode, -2.5 - penalty for a fall in the stop or after it (the rollout's or the server's);
a stop whose run fell before it says nothing of the stop (the pair is left out). The step, the scaled coordinates
and the resumable state (state.npz, log.jsonl, iter-NNNN.bin) are es_tune.py's.
--stand-floor S: stands within S seconds count alike, so the ranks follow the falls and the late stands rather
than a faster stand (ranked by the stand time, a search stood 0.07 s sooner and fell more).
"""
import argparse
import json
import os
import random
import shutil
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import es_tune  # noqa: E402
import server_trials  # noqa: E402

BEARINGS = (0, 20, -20, 45, -45)
EPISODE = 2.5
SECONDS = 16


def parse_cells(text):
    """"sprint:0,run:4" -> [("sprint", 0), ("run", 4)]; ValueError on anything else."""
    cells = []
    for c in text.split(","):
        skill, _, t = c.partition(":")
        if skill not in ("sprint", "run") or t not in ("0", "2", "4"):
            raise ValueError("cell %r: want sprint:T or run:T with T 0, 2 or 4" % c)
        cells.append((skill, int(t)))
    if not cells:
        raise ValueError("no cells")
    return cells


# The --use files: es_tune's.
parse_uses = es_tune.parse_uses


def parse_afters(text):
    """"stand,walk" -> ("stand", "walk"); "" -> ("",) (server_rollout's own default); ValueError otherwise."""
    afters = tuple(text.split(","))
    if afters != ("",) and any(x not in ("stand", "walk") for x in afters):
        raise ValueError("--after-stop %r: want stand, walk or a list of them" % text)
    return afters


def stop_draws(seed, iteration, count, cells, afters=("",)):
    """The stops of one iteration: (skill, type, bearing, seconds into the run, rollout seed), cells in turn; with
    more than one hand-over a sixth item, the hand-overs in turn within each cell (the other items are the same
    draws either way)."""
    rng = random.Random(seed * 100003 + iteration)
    out = []
    for k in range(count):
        skill, rtype = cells[k % len(cells)]
        stop = (skill, rtype, rng.choice(BEARINGS), round(rng.uniform(4, 6), 2), rng.randrange(1, 1 << 30))
        out.append(stop if len(afters) == 1 else stop + (afters[(k // len(cells)) % len(afters)],))
    return out


def stop_args(stop, nets, after_stop=""):
    skill, rtype, bearing, after, seed = stop[:5]
    after_stop = stop[5] if len(stop) > 5 else after_stop
    args = ["--%s" % skill, "--type", str(rtype), "--bearing", str(bearing), "--seed", str(seed),
            "--stop-after", "%.2f" % after, "--nets", nets]
    return args + (["--after-stop", after_stop] if after_stop else [])


def stop_fitness(res, penalty, floor=0.0):
    """Minus the stand time (stands within `floor` seconds all alike); falls below every stand; None when the stop
    says nothing (no trial, a fall before it, or the episode ended before the stop)."""
    if res.get("error") or res.get("why") not in ("stopped", "fell"):
        return None
    fell = res.get("fell") == "1"
    if fell and res.get("stop_at", "-") == "-":
        return None
    if fell or res.get("gt_falls"):
        return -EPISODE - penalty
    stood = res.get("stood", "-")
    try:
        return -min(EPISODE, max(floor, float(stood)))
    except ValueError:
        return -EPISODE


def fell_in_stop(res):
    return 1 if res.get("fell") == "1" or res.get("gt_falls") else 0


def candidate_dir(path, data, uses, name, net, z):
    """A network directory for server_rollout --nets: the shipped files linked, the --use files in their place, the
    candidate written as `name`."""
    os.makedirs(path)
    for f in os.listdir(data):
        if f.endswith(".bin"):
            os.symlink(os.path.abspath(os.path.join(data, f)), os.path.join(path, f))
    for f, src in uses.items():
        dst = os.path.join(path, f)
        if os.path.lexists(dst):
            os.remove(dst)
        os.symlink(src, dst)
    dst = os.path.join(path, name)
    if os.path.lexists(dst):
        os.remove(dst)
    net.write(dst, z)


class Trials:
    def __init__(self, a, name):
        self.a, self.name = a, name
        self.slots = es_tune.Slots(a.parallel)

    def _one(self, nets, stop):
        return self.slots.run(lambda slot: server_trials.run_job(
            self.a.build, "%s-%d" % (self.a.prefix, slot), SECONDS, "es-stop", stop_args(stop, nets, self.a.afters[0])))

    def run(self, net, zs, stops):
        tmp = tempfile.mkdtemp(prefix="es-", dir=self.a.tmp)
        try:
            futs = []
            for i, (z, stop) in enumerate(zip(zs, stops)):
                d = os.path.join(tmp, "c%d" % i)
                candidate_dir(d, self.a.data, self.a.uses, self.name, net, z)
                futs.append(self.slots.pool.submit(self._one, d, stop))
            return [f.result() for f in futs]
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


def summary(results, fits):
    ok = [f for f in fits if f is not None]
    stood = sum(1 for f in ok if f >= -1.5)
    falls = sum(1 for r, f in zip(results, fits) if f is not None and fell_in_stop(r))
    return {"fitness": round(float(np.mean(ok)), 4) if ok else None, "stops": len(ok), "stood_1_5": stood,
            "falls": falls}


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("net")
    ap.add_argument("out")
    ap.add_argument("--cells", required=True)
    ap.add_argument("--use", action="append", default=[])
    ap.add_argument("--blocks", default="gains")
    ap.add_argument("--pairs", type=int, default=20)
    ap.add_argument("--iterations", type=int, default=100)
    ap.add_argument("--sigma", type=float, default=0.05)
    ap.add_argument("--lr", type=float, default=0.01)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--penalty", type=float, default=2.0)
    ap.add_argument("--fall-weight", type=float, default=0.5)
    ap.add_argument("--stand-floor", type=float, default=0.0)
    ap.add_argument("--checkpoint", type=int, default=5)
    ap.add_argument("--eval-stops", type=int, default=0)
    ap.add_argument("--after-stop", default="")
    ap.add_argument("--parallel", type=int, default=3)
    ap.add_argument("--prefix", default="es-stops")
    ap.add_argument("--name", default="")
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--data", default=os.path.join(HERE, "..", "..", "data", "skills", "neuralEngine"))
    a = ap.parse_args(argv)
    try:
        cells = parse_cells(a.cells)
        a.uses = parse_uses(a.use)
        a.afters = parse_afters(a.after_stop)
    except ValueError as e:
        ap.error(str(e))
    names = es_tune.block_names(ap, a.blocks)
    if not os.path.isdir(a.data):
        ap.error("--data %s: no such directory" % a.data)
    a.build = os.path.abspath(a.build)
    os.makedirs(a.out, exist_ok=True)
    a.tmp = os.path.join(a.out, "tmp")
    os.makedirs(a.tmp, exist_ok=True)
    net = es_tune.Network(a.net, names)
    dim = net.start.size
    opt = es_tune.Adam(dim, a.lr)
    state = os.path.join(a.out, "state.npz")
    z, first = es_tune.resume(state, dim, opt)
    log = open(os.path.join(a.out, "log.jsonl"), "a")
    if first == 0:
        log.write(json.dumps({"args": {k: v for k, v in vars(a).items()}, "weights": dim}) + "\n")
    trials = Trials(a, a.name or os.path.basename(a.net))
    for it in range(first, a.iterations):
        eps, _ = es_tune.draws(a.seed, it, a.pairs, dim, [0], [0.0])
        stops = stop_draws(a.seed, it, a.pairs, cells, a.afters)
        results = trials.run(net, es_tune.antithetic(z, a.sigma, eps), stops + stops)
        fits = [stop_fitness(r, a.penalty, a.stand_floor) for r in results]
        line = {"iteration": it, **summary(results, fits),
                "runs_of_stops": [list(stops[i][:4]) + list(stops[i][5:]) + [fits[i], fits[i + a.pairs]]
                                  for i in range(a.pairs)]}
        z = es_tune.step(z, opt, eps, fits, [fell_in_stop(r) for r in results], a.sigma, a.fall_weight, line)
        es_tune.save_state(state, z, opt, it)
        es_tune.record(log, line, "iter %d fitness %s stood %d of %d falls %d" % (
            it, line["fitness"], line["stood_1_5"], line["stops"], line["falls"]))
        if (it + 1) % a.checkpoint == 0:
            def score():
                if not a.eval_stops:
                    return None
                ev = stop_draws(a.seed + 7919, 0, a.eval_stops, cells, a.afters)
                res = trials.run(net, [z] * len(ev), ev)
                return summary(res, [stop_fitness(r, a.penalty, a.stand_floor) for r in res])
            es_tune.checkpoint(a.out, net, z, it, log, score)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
