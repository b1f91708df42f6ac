#!/usr/bin/env python3
"""Evolution strategy over one network file's weights, judged on the real server (sync mode) by the player's own
skill runs (the behaviour runner, as tools/nets/skill_eval.py drives it).

  es_tune.py NET.bin OUTDIR --type T --skill sprint|run [--pairs 16] [--iterations 100] [--sigma 0.05]
             [--lr 0.01] [--optimizer adam|sgd] [--blocks b1,w1,b2,w2,b3,w3|gains|clock] [--seed 1] [--parallel 5]
             [--bearings 0,45,90] [--walk-first 0,2] [--walk-after] [--penalty 2] [--fall-weight 0]
             [--game-share 0] [--game-bearings 45,90,135,180] [--game-distance 4]
             [--wobble-weight 0]
             [--checkpoint 5]
             [--eval-runs 6] [--prefix es] [--build DIR] [--name FILE.bin] [--use FILE.bin=PATH ...]

The weights move in scaled coordinates: weight = start weight + (the block's standard deviation in the start
file) * z, so one perturbation size fits blocks of very different scales; the input normalisation (means,
deviations) stays as it is. Each iteration draws `pairs` perturbations e and runs z + sigma*e and z - sigma*e
from the same start (common random numbers: bearing, stand or walk-first start and start point drawn per pair),
ranks all fitnesses (centred ranks in [-0.5, 0.5], less `fall-weight` for each run that fell) and steps z along
sum((rank+ - rank-) e) / (2 pairs sigma).
Fitness of a run: metres toward the target per second until the arrival (1.5 m from it), the fall or the run's
end, minus `penalty` for a fall anywhere in the skill (the run's own stop too; with --walk-after the sprint's stop
and the walk after it as well), as the server saw it or the player believed it; less `wobble-weight` times the
torso's sway while the skill ran (skill_eval.wobble: a graded sign of the falls to come, which the few falls of
a population give only coarsely).
Noise and starts come from numpy's generator seeded by (seed, iteration), so a resumed run draws what an
uninterrupted one would. OUTDIR keeps state.npz (z and the optimiser's moments after the last finished iteration),
log.jsonl (one line per iteration, one per checkpoint) and the checkpoints iter-NNNN.bin (with gains also
iter-NNNN.gains, the offsets apply_gains.py rebuilds it from byte for byte): every `checkpoint` iterations the mean
weights, run `eval-runs` times from fixed starts (bearings and starts in turn) for their score.
--game-share F: that share of the pairs starts as game positioning hands the run over (skill_eval --walk-ahead:
1 s of the walk straight on, then the skill toward a point --game-distance m away at one of --game-bearings; games'
runs fell several times as often turning toward such points), the others as --bearings/--walk-first say.
A rerun with the same arguments resumes after the last finished iteration. --name: the data file the candidates
replace (default NET's own name; a checkpoint as NET needs it). --use: other files the candidates run with in place
of the shipped ones (e.g. a stop tuned with --walk-after, as games reach it, behind a faster sprint).
"""
import argparse
import concurrent.futures
import copy
import json
import os
import queue
import shutil
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netfile  # noqa: E402
import skill_eval  # noqa: E402

BLOCKS = {"b1": 2, "w1": 3, "b2": 4, "w2": 5, "b3": 6, "w3": 7}
SCALE_FLOOR = 1e-3
# Start points per bearing that skill_eval.start_of spreads (k modulo 15).
START_POINTS = 15
# A game-like start's walk straight on before the skill takes over (skill_eval --walk-ahead).
GAME_WALK = 1.0


class Network:
    """A network file's blocks with the chosen ones flattened into one vector (float64). Blocks "gains": one
    gain per output (its row of W3 times 1 + z), nOut weights that scale each joint's swing about its bias as a
    whole (the biases stay: shifted by 0.03 of their block's deviation, about a degree a joint, the sprint fell
    in 18 of 18 runs). Blocks "clock": W1's column of input 0, the step counter the networks read as a clock (its
    weights scaled by the column's deviation): how the network's behaviour changes as its steps go by."""

    def __init__(self, path, block_names):
        self.n_in, self.n_out, self.n_hidden, blocks = netfile.read(path)
        self.blocks = [np.asarray(b, np.float64) for b in blocks]
        self.names = block_names
        self.gains = block_names == ["gains"]
        self.clock = block_names == ["clock"]
        if self.clock:
            self.index = []
            column = self._w1()[:, 0]
            self.scale = np.full(self.n_hidden, max(float(np.std(column)), SCALE_FLOOR))
            self.start = column.copy()
            return
        if self.gains:
            self.index = []
            self.scale = np.ones(self.n_out)
            self.start = np.zeros(self.n_out)
            return
        self.index = [BLOCKS[n] for n in block_names]
        self.scale = np.concatenate([np.full(self.blocks[i].size, self._scale(i)) for i in self.index])
        self.start = self.flat()

    def _w1(self):
        return self.blocks[3].reshape(self.n_hidden, self.n_in)

    def _scale(self, i):
        return max(float(np.std(self.blocks[i])), SCALE_FLOOR)

    def flat(self):
        return np.concatenate([self.blocks[i] for i in self.index])

    def with_z(self, z):
        """The blocks with the chosen ones set to start + scale * z."""
        w = self.start + self.scale * z
        blocks, at = list(self.blocks), 0
        if self.gains:
            blocks[7] = (self.blocks[7].reshape(self.n_out, self.n_hidden) * (1.0 + w)[:, None]).ravel()
            return blocks
        if self.clock:
            w1 = self._w1().copy()
            w1[:, 0] = w
            blocks[3] = w1.ravel()
            return blocks
        for i in self.index:
            n = self.blocks[i].size
            blocks[i] = w[at:at + n]
            at += n
        return blocks

    def write(self, path, z):
        netfile.write(path, self.n_in, self.n_out, self.n_hidden, *[b.tolist() for b in self.with_z(z)])


def centered_ranks(f):
    """Ranks scaled to [-0.5, 0.5] (ties share their mean rank), so the step ignores the fitness's scale."""
    f = np.asarray(f, np.float64)
    if f.size < 2:
        return np.zeros_like(f)
    order = np.argsort(f, kind="stable")
    ranks = np.empty(f.size)
    ranks[order] = np.arange(f.size, dtype=np.float64)
    for v in np.unique(f):
        same = f == v
        ranks[same] = ranks[same].mean()
    return ranks / (f.size - 1) - 0.5


def es_gradient(eps, f_plus, f_minus, sigma, fell_plus=None, fell_minus=None, fall_weight=0.0):
    """Ascent direction from antithetic pairs: eps (pairs x dim), fitness of z + sigma*eps and z - sigma*eps.
    The ranks alone weigh a fall no more than the spread of the upright runs' speeds (the population drifted
    into falling faster: 40 % of its runs against 20 %); `fall_weight` takes that much more off a fall."""
    r = centered_ranks(np.concatenate([f_plus, f_minus]))
    if fall_weight and fell_plus is not None:
        r = r - fall_weight * np.concatenate([fell_plus, fell_minus]).astype(np.float64)
    n = len(f_plus)
    return (r[:n] - r[n:]) @ eps / (2 * n * sigma)


class Adam:
    def __init__(self, dim, lr, beta1=0.9, beta2=0.999):
        self.lr, self.b1, self.b2 = lr, beta1, beta2
        self.m, self.v, self.t = np.zeros(dim), np.zeros(dim), 0

    def step(self, g):
        self.t += 1
        self.m = self.b1 * self.m + (1 - self.b1) * g
        self.v = self.b2 * self.v + (1 - self.b2) * g * g
        mh = self.m / (1 - self.b1 ** self.t)
        vh = self.v / (1 - self.b2 ** self.t)
        return self.lr * mh / (np.sqrt(vh) + 1e-8)


class Sgd:
    def __init__(self, dim, lr, momentum=0.9):
        self.lr, self.mu = lr, momentum
        self.m, self.v, self.t = np.zeros(dim), np.zeros(dim), 0

    def step(self, g):
        self.t += 1
        self.m = self.mu * self.m + g
        return self.lr * self.m


def draws(seed, iteration, pairs, dim, bearings, starts, game_share=0.0, game_bearings=()):
    """Perturbations and per-pair starts (bearing, walk-first seconds, start point, game-like) of one iteration.
    A share `game_share` of the pairs starts as game positioning hands over (the walk heading straight on for
    GAME_WALK seconds, the point at one of `game_bearings`); without it nothing more is drawn, so the draws stay
    those of earlier searches."""
    rng = np.random.default_rng([seed, iteration])
    eps = rng.standard_normal((pairs, dim))
    runs = [(int(rng.choice(bearings)), float(rng.choice(starts)), int(rng.integers(START_POINTS)), False)
            for _ in range(pairs)]
    if game_share > 0:
        game = rng.random(pairs) < game_share
        picks = rng.choice(game_bearings, pairs)
        runs = [(int(picks[i]), GAME_WALK, r[2], True) if game[i] else r for i, r in enumerate(runs)]
    return eps, runs


def fitness(res, penalty, skill_seconds=skill_eval.SKILL_SECONDS, wobble_weight=0.0):
    """Metres toward the target per second, less `penalty` for a fall and `wobble_weight` times the torso's sway
    (skill_eval's wobble, 0 when the run has none); None for a run that says nothing of the skill (the trial
    failed, or the walk before the skill fell)."""
    if res.get("error") or res.get("before_start"):
        return None
    fell = res.get("fell", 1)
    if res.get("arrived"):
        rate = res["speed"]
    elif fell and res.get("fall_after") is not None:
        rate = res.get("covered", 0.0) / max(1.0, res["fall_after"])
    else:
        rate = res.get("covered", 0.0) / skill_seconds
    return rate - penalty * (1 if fell else 0) - wobble_weight * (res.get("wobble") or 0.0)


class Slots:
    """`parallel` numbered trial slots (one network namespace each) and a pool that runs trials in them."""

    def __init__(self, parallel):
        self.free = queue.Queue()
        for i in range(parallel):
            self.free.put(i + 1)
        self.pool = concurrent.futures.ThreadPoolExecutor(parallel)

    def run(self, trial):
        """trial(slot) in a free slot, tried once more when it failed to run (an "error" in its result)."""
        slot = self.free.get()
        try:
            res = {}
            for _ in range(2):
                res = trial(slot)
                if not res.get("error"):
                    break
            return res
        finally:
            self.free.put(slot)


def block_names(ap, text):
    """The --blocks list, or an argparse error."""
    names = [n for n in text.split(",") if n]
    if names not in (["gains"], ["clock"]) and (not names or any(n not in BLOCKS for n in names)):
        ap.error("--blocks: gains, clock, or names among %s" % ",".join(BLOCKS))
    return names


def resume(state, dim, opt):
    """(z, first iteration) from a saved state, the optimiser's moments restored; zeros and 0 without one."""
    if not os.path.exists(state):
        return np.zeros(dim), 0
    s = np.load(state)
    if s["z"].size != dim:
        sys.exit("%s: state of %d weights, the network's chosen blocks have %d" % (state, s["z"].size, dim))
    opt.m, opt.v, opt.t = s["m"], s["v"], int(s["t"])
    return s["z"], int(s["iteration"]) + 1


def step(z, opt, eps, fits, fell, sigma, fall_weight, line):
    """One update from the antithetic fitnesses (pair i: fits[i] and fits[i + pairs]; None leaves the pair out);
    the state is saved by the caller. Adds the step's and z's size to the log line."""
    pairs = len(eps)
    keep = [i for i in range(pairs) if fits[i] is not None and fits[i + pairs] is not None]
    line["pairs"] = len(keep)
    if keep:
        g = es_gradient(eps[keep], np.array([fits[i] for i in keep]), np.array([fits[i + pairs] for i in keep]),
                        sigma, np.array([fell[i] for i in keep]), np.array([fell[i + pairs] for i in keep]),
                        fall_weight)
        dz = opt.step(g)
        z = z + dz
        line["step_rms"] = round(float(np.sqrt(np.mean(dz ** 2))), 6)
    line["z_rms"] = round(float(np.sqrt(np.mean(z ** 2))), 6)
    return z


def save_state(state, z, opt, iteration):
    np.savez(state + ".tmp.npz", z=z, m=opt.m, v=opt.v, t=opt.t, iteration=iteration)
    os.replace(state + ".tmp.npz", state)


def antithetic(z, sigma, eps):
    """The candidates of one iteration: z moved by +sigma*eps, then by -sigma*eps (pair i: i and i + len(eps))."""
    return [z + sigma * e for e in eps] + [z - sigma * e for e in eps]


def record(log, entry, message):
    log.write(json.dumps(entry) + "\n")
    log.flush()
    print(message, flush=True)


def gains_text(z, comment=""):
    """A gains file (apply_gains.py) of the offsets z: repr keeps every bit, so the file rebuilds the bytes."""
    lines = ["# " + l for l in comment.splitlines()]
    lines += ["%r  # output %d, gain %.4f" % (float(v), k, 1.0 + float(v)) for k, v in enumerate(z)]
    return "\n".join(lines) + "\n"


def checkpoint(out, net, z, iteration, log, score):
    """Writes OUT/iter-NNNN.bin (and with gains the offsets beside it, iter-NNNN.gains: the state is overwritten
    each iteration, the file alone does not give the offsets' last bits); score() gives the checkpoint's figures
    for the log, or None for none."""
    path = os.path.join(out, "iter-%04d.bin" % (iteration + 1))
    net.write(path, z)
    if net.gains:
        with open(path[:-len(".bin")] + ".gains", "w") as f:
            f.write(gains_text(z, "offsets after %d iterations (gain - 1 per output row of W3)" % (iteration + 1)))
    figures = score()
    if figures is not None:
        record(log, {"checkpoint": path, "iteration": iteration, **figures}, "checkpoint %s %s" % (path, figures))


def parse_uses(items):
    """["S_x.bin=/p/a.bin"] -> {"S_x.bin": "/p/a.bin"}; ValueError for a malformed item or a missing file."""
    uses = {}
    for item in items:
        name, _, path = item.partition("=")
        if not name or not path or os.path.basename(name) != name:
            raise ValueError("--use %r: want FILE.bin=PATH" % item)
        if not os.path.isfile(path):
            raise ValueError("--use %r: no such file" % item)
        uses[name] = os.path.abspath(path)
    return uses


def candidate_data(path, uses, name, net, z):
    """A data directory for the runner (--data-dir): the --use files and the candidate as `name` under
    skills/neuralEngine (the candidate wins over a --use file of its name)."""
    d = os.path.join(path, "skills", "neuralEngine")
    os.makedirs(d)
    for f, src in uses.items():
        shutil.copyfile(src, os.path.join(d, f))
    net.write(os.path.join(d, name), z)


class Runner:
    """Runs the player's skill with candidate files in temporary data directories, `parallel` trials at a time."""

    def __init__(self, a, net_name):
        self.a = a
        self.net_name = net_name
        self.slots = Slots(a.parallel)

    def _one(self, data_dir, bearing, walk_first, k, game=False):
        ns = copy.copy(self.a.eval_args)
        ns.walk_first = walk_first
        if game:
            ns.walk_ahead = True
            ns.distance = self.a.game_distance
        return self.slots.run(lambda slot: skill_eval.run_job(ns, slot, (self.a.type, self.a.skill, bearing, k, "",
                                                                            data_dir)))

    def run(self, net, zs, starts):
        """Result of each (z, start) pair in order."""
        tmp = tempfile.mkdtemp(prefix="es-", dir=self.a.tmp)
        try:
            futs = []
            for i, (z, start) in enumerate(zip(zs, starts)):
                d = os.path.join(tmp, "c%d" % i)
                candidate_data(d, self.a.uses, self.net_name, net, z)
                futs.append(self.slots.pool.submit(self._one, d, *start))
            return [f.result() for f in futs]
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


def eval_starts(a):
    """Fixed starts of a checkpoint's runs: bearings and stand/walk starts in turn."""
    return [(a.bearings[i % len(a.bearings)], a.walk_first[(i // len(a.bearings)) % len(a.walk_first)], i % 5)
            for i in range(a.eval_runs)]


def summary(results, fits):
    ok = [f for f in fits if f is not None]
    falls = sum(1 for r in results if r.get("fell") and not r.get("error") and not r.get("before_start"))
    speeds = [r["speed"] for r in results if r.get("arrived")]
    sways = [r["wobble"] for r in results if r.get("wobble") is not None]
    return {"fitness": round(float(np.mean(ok)), 4) if ok else None, "runs": len(ok), "falls": falls,
            "speed": round(float(np.mean(speeds)), 4) if speeds else None,
            "wobble": round(float(np.mean(sways)), 4) if sways else None}


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("net")
    ap.add_argument("out")
    ap.add_argument("--type", type=int, required=True)
    ap.add_argument("--skill", choices=("sprint", "run"), required=True)
    ap.add_argument("--pairs", type=int, default=16)
    ap.add_argument("--iterations", type=int, default=100)
    ap.add_argument("--sigma", type=float, default=0.05)
    ap.add_argument("--lr", type=float, default=0.01)
    ap.add_argument("--optimizer", choices=("adam", "sgd"), default="adam")
    ap.add_argument("--blocks", default="b1,w1,b2,w2,b3,w3")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--parallel", type=int, default=5)
    ap.add_argument("--bearings", default="0,45,90")
    ap.add_argument("--walk-first", default="0,2")
    ap.add_argument("--walk-after", action="store_true")
    ap.add_argument("--game-share", type=float, default=0.0)
    ap.add_argument("--game-bearings", default="45,90,135,180")
    ap.add_argument("--game-distance", type=float, default=4.0)
    ap.add_argument("--penalty", type=float, default=2.0)
    ap.add_argument("--fall-weight", type=float, default=0.0)
    ap.add_argument("--wobble-weight", type=float, default=0.0)
    ap.add_argument("--checkpoint", type=int, default=5)
    ap.add_argument("--eval-runs", type=int, default=6)
    ap.add_argument("--prefix", default="es")
    ap.add_argument("--name", default="")
    ap.add_argument("--use", action="append", default=[])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    a = ap.parse_args(argv)
    names = block_names(ap, a.blocks)
    try:
        a.uses = parse_uses(a.use)
    except ValueError as e:
        ap.error(str(e))
    a.bearings = [int(b) for b in a.bearings.split(",")]
    a.walk_first = [float(s) for s in a.walk_first.split(",")]
    a.game_bearings = [int(b) for b in a.game_bearings.split(",")]
    if not 0 <= a.game_share <= 1:
        ap.error("--game-share: a share from 0 to 1")
    os.makedirs(a.out, exist_ok=True)
    a.tmp = os.path.join(a.out, "tmp")
    os.makedirs(a.tmp, exist_ok=True)
    a.eval_args = argparse.Namespace(walk_first=0.0, run_first=0.0, distance=10.0, walk_after=a.walk_after,
                                     build=os.path.abspath(a.build), prefix=a.prefix, logs="")
    net = Network(a.net, names)
    dim = net.start.size
    opt = Adam(dim, a.lr) if a.optimizer == "adam" else Sgd(dim, a.lr)
    state = os.path.join(a.out, "state.npz")
    z, first = resume(state, dim, opt)
    log = open(os.path.join(a.out, "log.jsonl"), "a")
    if first == 0:
        log.write(json.dumps({"args": {k: v for k, v in vars(a).items() if k != "eval_args"}, "weights": dim}) + "\n")
    runner = Runner(a, a.name or os.path.basename(a.net))
    for it in range(first, a.iterations):
        eps, starts = draws(a.seed, it, a.pairs, dim, a.bearings, a.walk_first, a.game_share, a.game_bearings)
        results = runner.run(net, antithetic(z, a.sigma, eps), starts + starts)
        fits = [fitness(r, a.penalty, wobble_weight=a.wobble_weight) for r in results]
        line = {"iteration": it, **summary(results, fits),
                "runs_of_pairs": [[starts[i][0], starts[i][1], fits[i], fits[i + a.pairs]] + (["game"] if starts[i][3] else [])
                                  for i in range(a.pairs)]}
        fell = [1 if r.get("fell") else 0 for r in results]
        z = step(z, opt, eps, fits, fell, a.sigma, a.fall_weight, line)
        save_state(state, z, opt, it)
        record(log, line, "iter %d fitness %s falls %d speed %s" % (it, line["fitness"], line["falls"], line["speed"]))
        if (it + 1) % a.checkpoint == 0:
            def score():
                ev = eval_starts(a)
                res = runner.run(net, [z] * len(ev), ev) if ev else []
                return summary(res, [fitness(r, a.penalty, wobble_weight=a.wobble_weight) for r in res])
            checkpoint(a.out, net, z, it, log, score)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
