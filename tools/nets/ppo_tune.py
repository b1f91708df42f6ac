#!/usr/bin/env python3
"""Proximal policy optimisation of a sprint or run network on the real server (sync mode).

    ppo_tune.py NET.bin OUTDIR --type T --skill sprint|run --nets DIR [--iterations N] [--episodes 24]
        [--sigma 0.03] [--lr 3e-5] [--seed S] [--parallel 6] [--walk-first-share 0.5] [--fall-penalty 3]
        [--with-stop]

Each iteration writes the policy (the file's layout) into OUTDIR/cur beside the other files of DIR, runs
`episodes` runs of `server_rollout --SKILL --skill-noise SIGMA` to a 10 m target (bearing -90..90 degrees, from a
stand or after 2 s of the walk), reads their records (the observation and the output sent at each gait step) and
takes a clipped PPO step: the policy is the file's network as the mean of a normal with fixed deviation SIGMA (output
units); the reward of a step is the metres gained toward the target until the next, less FALL_PENALTY for a fall
(the server's or the rollout's; with --with-stop also in the skill's stop at the target and the walk after it, as
games hand the skill over); a separate value network (the normalised observation and the distance left) gives
the advantages (GAE). OUTDIR holds state.npz (resumable), log.jsonl (one line an iteration) and iter-NNNN.bin
every `checkpoint` iterations. numpy only.
"""
import argparse
import json
import os
import shutil
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netfile  # noqa: E402
from es_tune import Adam  # noqa: E402
import server_trials  # noqa: E402

RECORD = 8 + 60 + 80 + 68 + 78   # server_rollout's skill-mode record (float32)
OBS = {"sprint": (68, 80), "run": (148, 68)}  # offset and width of the skill's observation in a record
LABEL = 28                         # the output sent (the network's own plus the noise)
NAMES = {("sprint", 0): "S_12h7c_.Sprint0.bin", ("sprint", 2): "S_12h7e_.Sprint2.bin",
         ("sprint", 4): "S_12h7j.Sprint4.bin", ("run", 0): "W_3d5_.Run0.bin", ("run", 2): "W_3d3_.Run2.bin",
         ("run", 4): "W_3d6b.Run4.bin"}


class Mlp:
    """Two tanh layers and a linear output; parameters [W1, b1, W2, b2, W3, b3] (rows per unit)."""

    def __init__(self, params):
        self.p = [np.asarray(q, np.float64) for q in params]

    @staticmethod
    def init(n_in, n_hidden, n_out, rng, out_scale=0.1):
        g = lambda i, o: rng.standard_normal((o, i)) * np.sqrt(1.0 / i)  # noqa: E731
        return Mlp([g(n_in, n_hidden), np.zeros(n_hidden), g(n_hidden, n_hidden), np.zeros(n_hidden),
                    g(n_hidden, n_out) * out_scale, np.zeros(n_out)])

    def forward(self, x):
        W1, b1, W2, b2, W3, b3 = self.p
        h1 = np.tanh(x @ W1.T + b1)
        h2 = np.tanh(h1 @ W2.T + b2)
        return (h1, h2), h2 @ W3.T + b3

    def backward(self, x, cache, g):
        """Gradients of sum(g * output) for each parameter."""
        W1, b1, W2, b2, W3, b3 = self.p
        h1, h2 = cache
        g2 = (g @ W3) * (1 - h2 * h2)
        g1 = (g2 @ W2) * (1 - h1 * h1)
        return [g1.T @ x, g1.sum(0), g2.T @ h1, g2.sum(0), g.T @ h2, g.sum(0)]


def adam_step(opt, params, grads):
    """es_tune's Adam on the parameters as one flat vector; the step is taken in place."""
    delta = opt.step(np.concatenate([g.ravel() for g in grads]))
    at = 0
    for p in params:
        p -= delta[at:at + p.size].reshape(p.shape)
        at += p.size


def load_policy(path):
    n_in, n_out, n_hidden, b = netfile.read(path)
    mean, std = np.asarray(b[0], np.float64), np.maximum(np.asarray(b[1], np.float64), netfile.STD_FLOOR)
    mlp = Mlp([np.reshape(b[3], (n_hidden, n_in)), b[2], np.reshape(b[5], (n_hidden, n_hidden)), b[4],
               np.reshape(b[7], (n_out, n_hidden)), b[6]])
    return mean, std, mlp


def write_policy(path, mean, std, mlp):
    W1, b1, W2, b2, W3, b3 = [np.asarray(q, np.float32) for q in mlp.p]
    netfile.write(path, W1.shape[1], W3.shape[0], W1.shape[0], mean.ravel(), std.ravel(), b1.ravel(), W1.ravel(),
                  b2.ravel(), W2.ravel(), b3.ravel(), W3.ravel())


def normalise(obs, mean, std):
    """The evaluator's input step, in single precision as the player computes it."""
    return np.clip((obs.astype(np.float32) - mean.astype(np.float32)) / std.astype(np.float32), -5, 5).astype(
        np.float64)


def episode(rec, skill, target, fell, fall_penalty):
    """(observations, outputs sent, rewards, distances left, terminal) of one run's gait steps, or None."""
    r = np.asarray(rec, np.float32).reshape(-1, RECORD)
    at, width = OBS[skill]
    rows = r[(r[:, 1] == 2) & (r[:, 2] == 1)]
    if len(rows) < 2:
        return None
    pos = rows[:, 5:7].astype(np.float64)
    left = np.hypot(*(np.asarray(target, np.float64) - pos).T)
    end = np.hypot(*(np.asarray(target, np.float64) - r[-1, 5:7].astype(np.float64)))
    rewards = np.append(left[:-1] - left[1:], left[-1] - end)
    if fell:
        rewards[-1] -= fall_penalty
    return rows[:, at:at + width], rows[:, LABEL:LABEL + 20].astype(np.float64), rewards, left


def gae(rewards, values, last_value, gamma, lam):
    """Advantages and returns of one episode; last_value 0 for a terminal end."""
    adv = np.zeros(len(rewards))
    nxt, run = last_value, 0.0
    for t in range(len(rewards) - 1, -1, -1):
        delta = rewards[t] + gamma * nxt - values[t]
        run = delta + gamma * lam * run
        adv[t] = run
        nxt = values[t]
    return adv, adv + values


def ppo_grad(mlp, x, actions, mu_old, adv, sigma, clip):
    """(loss, gradients, approximate KL, clipped share) of the clipped surrogate over one minibatch."""
    cache, mu = mlp.forward(x)
    s2 = sigma * sigma
    logr = (np.sum((actions - mu_old) ** 2, 1) - np.sum((actions - mu) ** 2, 1)) / (2 * s2)
    ratio = np.exp(np.clip(logr, -20, 20))
    clipped = np.clip(ratio, 1 - clip, 1 + clip)
    loss = -np.mean(np.minimum(ratio * adv, clipped * adv))
    live = np.where(adv >= 0, ratio < 1 + clip, ratio > 1 - clip)
    g = -(live * adv * ratio)[:, None] * (actions - mu) / s2 / len(x)
    return loss, mlp.backward(x, cache, g), float(np.mean(-logr)), float(np.mean(~live))


def value_step(vnet, opt, xv, returns):
    cache, v = vnet.forward(xv)
    g = 2 * (v[:, 0] - returns)[:, None] / len(xv)
    adam_step(opt, vnet.p, vnet.backward(xv, cache, g))
    return float(np.mean((v[:, 0] - returns) ** 2))


def run_episodes(a, it, cur):
    """One iteration's runs: (the jobs' arguments, their results: summary and ground truth)."""
    rng = np.random.default_rng([a.seed, it])
    recdir = os.path.join(a.outdir, "rec")
    os.makedirs(recdir, exist_ok=True)
    # A run that writes no record must not be read with the last iteration's.
    for f in os.listdir(recdir):
        os.remove(os.path.join(recdir, f))
    jobs = []
    for k in range(a.episodes):
        bearing = float(rng.uniform(-90, 90))
        args = ["--" + a.skill, "--type", str(a.type), "--bearing", "%.1f" % bearing, "--seed",
                str(a.seed * 1000000 + it * 1000 + k), "--nets", cur, "--skill-noise", str(a.sigma), "--seconds", "25",
                "--out", os.path.join(recdir, "%d.f32" % k)]
        if rng.uniform() < a.walk_first_share:
            args += ["--walk-first", "2"]
        if a.with_stop:
            args += ["--stop", "--after-stop", "walk"]
        jobs.append(args)
    named = [(str(k), args) for k, args in enumerate(jobs)]
    results = server_trials.run_all(a.build, a.prefix, a.parallel, 40, named)
    # A run the harness could not start is tried once more.
    again = [k for k, r in enumerate(results) if "error" in r or "target" not in r]
    for k, r in zip(again, server_trials.run_all(a.build, a.prefix, a.parallel, 40, [named[k] for k in again])):
        results[k] = r
    return jobs, results


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("net")
    ap.add_argument("outdir")
    ap.add_argument("--type", type=int, choices=(0, 2, 4), required=True)
    ap.add_argument("--skill", choices=("sprint", "run"), required=True)
    ap.add_argument("--nets", required=True, help="flat directory of the other network files")
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--prefix", default="ppo")
    ap.add_argument("--iterations", type=int, default=100)
    ap.add_argument("--episodes", type=int, default=24)
    ap.add_argument("--parallel", type=int, default=6)
    ap.add_argument("--sigma", type=float, default=0.03)
    ap.add_argument("--lr", type=float, default=3e-5)
    ap.add_argument("--value-lr", type=float, default=1e-3)
    ap.add_argument("--epochs", type=int, default=5)
    ap.add_argument("--batch", type=int, default=512)
    ap.add_argument("--clip", type=float, default=0.2)
    ap.add_argument("--target-kl", type=float, default=0.02)
    ap.add_argument("--gamma", type=float, default=0.99)
    ap.add_argument("--lam", type=float, default=0.95)
    ap.add_argument("--fall-penalty", type=float, default=3.0)
    ap.add_argument("--walk-first-share", type=float, default=0.5)
    ap.add_argument("--with-stop", action="store_true",
                    help="each run ends in the skill's stop and the walk, as games hand it over; a fall there counts")
    ap.add_argument("--checkpoint", type=int, default=5)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args(argv)
    if not (0 < a.sigma <= 1):
        ap.error("--sigma must lie in (0, 1]")
    name = NAMES[(a.skill, a.type)]
    os.makedirs(a.outdir, exist_ok=True)
    cur = os.path.join(a.outdir, "cur")
    os.makedirs(cur, exist_ok=True)
    for f in os.listdir(a.nets):
        if f != name:
            shutil.copy(os.path.join(a.nets, f), os.path.join(cur, f))
    mean, std, pol = load_policy(a.net)
    rng = np.random.default_rng(a.seed)
    vnet = Mlp.init(len(mean) + 1, 64, 1, rng, out_scale=0.0)
    popt = Adam(sum(p.size for p in pol.p), a.lr)
    vopt = Adam(sum(p.size for p in vnet.p), a.value_lr)
    start = 0
    state_path = os.path.join(a.outdir, "state.npz")
    if os.path.exists(state_path):
        s = np.load(state_path)
        start = int(s["iteration"]) + 1
        pol.p = [s["p%d" % i] for i in range(6)]
        vnet.p = [s["v%d" % i] for i in range(6)]
        popt.m, popt.v, popt.t = s["pm"], s["pv"], int(s["pt"])
        vopt.m, vopt.v, vopt.t = s["vm"], s["vv"], int(s["vt"])
    log = open(os.path.join(a.outdir, "log.jsonl"), "a")
    for it in range(start, start + a.iterations):
        write_policy(os.path.join(cur, name), mean, std, pol)
        jobs, results = run_episodes(a, it, cur)
        X, A, ADV, RET, XV = [], [], [], [], []
        falls, speeds, used = 0, [], 0
        for k, res in enumerate(results):
            try:
                target = [float(v) for v in res["target"].split(",")]
                rec = np.fromfile(os.path.join(a.outdir, "rec", "%d.f32" % k), np.float32)
            except (KeyError, ValueError, OSError, TypeError):
                continue
            fell = res.get("fell") == "1" or (res.get("gt_falls") or 0) > 0
            ep = episode(rec, a.skill, target, fell, a.fall_penalty)
            if ep is None:
                continue
            obs, act, rew, left = ep
            x = normalise(obs, mean, std)
            xv = np.hstack([x, (left / 10.0)[:, None]])
            v = vnet.forward(xv)[1][:, 0]
            terminal = fell or res.get("arrived") == "1"
            adv, ret = gae(rew, v, 0.0 if terminal else v[-1], a.gamma, a.lam)
            X.append(x)
            A.append(act)
            ADV.append(adv)
            RET.append(ret)
            XV.append(xv)
            used += 1
            falls += int(fell)
            if res.get("arrived") == "1" and not fell:
                speeds.append(float(res.get("speed", 0)))
        if not X:
            print("iteration %d: no usable run" % it, file=sys.stderr)
            continue
        X, A, ADV, RET, XV = (np.concatenate(v) for v in (X, A, ADV, RET, XV))
        mu_old = pol.forward(X)[1]
        ADVn = (ADV - ADV.mean()) / (ADV.std() + 1e-8)
        kl, clipped, vloss, losses, epochs = 0.0, 0.0, 0.0, [], 0
        order_rng = np.random.default_rng([a.seed, it, 7])
        for e in range(a.epochs):
            order = order_rng.permutation(len(X))
            for b in range(0, len(X), a.batch):
                idx = order[b:b + a.batch]
                vloss = value_step(vnet, vopt, XV[idx], RET[idx])
            stop = False
            for b in range(0, len(X), a.batch):
                idx = order[b:b + a.batch]
                loss, grads, kl, clipped = ppo_grad(pol, X[idx], A[idx], mu_old[idx], ADVn[idx], a.sigma, a.clip)
                if kl > 1.5 * a.target_kl:
                    stop = True
                    break
                adam_step(popt, pol.p, grads)
                losses.append(loss)
            epochs = e + 1
            if stop:
                break
        entry = {"iteration": it, "runs": used, "falls": falls, "arrived": len(speeds),
                 "speed": round(float(np.mean(speeds)), 4) if speeds else None, "steps": int(len(X)),
                 "return": round(float(np.mean(RET)), 4), "value_loss": round(vloss, 5), "kl": round(kl, 5),
                 "clipped": round(clipped, 3), "epochs": epochs}
        log.write(json.dumps(entry) + "\n")
        log.flush()
        print(json.dumps(entry), flush=True)
        save = {"iteration": it, "pt": popt.t, "vt": vopt.t, "pm": popt.m, "pv": popt.v, "vm": vopt.m, "vv": vopt.v}
        for i in range(6):
            save.update({"p%d" % i: pol.p[i], "v%d" % i: vnet.p[i]})
        np.savez(state_path + ".tmp.npz", **save)
        os.replace(state_path + ".tmp.npz", state_path)
        if (it + 1) % a.checkpoint == 0:
            write_policy(os.path.join(a.outdir, "iter-%04d.bin" % (it + 1)), mean, std, pol)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
