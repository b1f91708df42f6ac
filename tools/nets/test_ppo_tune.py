#!/usr/bin/env python3
"""ppo_tune's pieces that decide the step: the surrogate's gradients against finite differences (inside the clip
range, and zero where the clip holds), the advantages of a short episode, the rewards read from a record, and a
policy file written back byte for byte."""
import os
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checks  # noqa: E402
import netfile  # noqa: E402
import ppo_tune  # noqa: E402


def surrogate(mlp, x, act, mu_old, adv, sigma, clip):
    return ppo_tune.ppo_grad(mlp, x, act, mu_old, adv, sigma, clip)[0]


def main():
    failures = []
    rng = np.random.default_rng(3)
    mlp = ppo_tune.Mlp.init(5, 4, 3, rng, out_scale=1.0)
    x = rng.standard_normal((6, 5))
    mu_old = mlp.forward(x)[1]
    act = mu_old + 0.05 * rng.standard_normal(mu_old.shape)
    adv = rng.standard_normal(6)
    for clip, name in ((10.0, "unclipped"), (1e-6, "clipped")):
        # Move the policy a little so that the ratios differ from 1.
        moved = ppo_tune.Mlp([p + 0.01 * rng.standard_normal(p.shape) for p in mlp.p])
        _, grads, _, _ = ppo_tune.ppo_grad(moved, x, act, mu_old, adv, 0.05, clip)
        for i, p in enumerate(moved.p):
            j = tuple(rng.integers(0, s) for s in p.shape)
            old = p[j]
            p[j] = old + 1e-6
            up = surrogate(moved, x, act, mu_old, adv, 0.05, clip)
            p[j] = old - 1e-6
            down = surrogate(moved, x, act, mu_old, adv, 0.05, clip)
            p[j] = old
            numeric = (up - down) / 2e-6
            if not np.isclose(grads[i][j], numeric, rtol=1e-4, atol=1e-7):
                failures.append("%s: parameter %d gradient %g, numeric %g" % (name, i, grads[i][j], numeric))
    # Terminal episode of rewards 1, 0, 2 with zero values: discounted sums.
    adv, ret = ppo_tune.gae(np.array([1.0, 0.0, 2.0]), np.zeros(3), 0.0, 0.5, 1.0)
    if not np.allclose(ret, [1.5, 1.0, 2.0]):
        failures.append("gae returns %s" % ret)
    # A record of four gait steps walking 1 m a step toward a target 10 m ahead, then a fall.
    rec = np.zeros((6, ppo_tune.RECORD), np.float32)
    rec[:, 1] = 2
    rec[1:5, 2] = 1
    rec[:, 5] = [0, 0, 1, 2, 3, 3.5]
    rec[1:5, ppo_tune.LABEL] = [5, 6, 7, 8]
    obs, act, rew, left = ppo_tune.episode(rec.ravel(), "sprint", (10, 0), True, 3.0)
    if not (np.allclose(rew, [1, 1, 1, 0.5 - 3]) and np.allclose(left, [10, 9, 8, 7]) and obs.shape == (4, 80)
            and np.allclose(act[:, 0], [5, 6, 7, 8])):
        failures.append("episode: rewards %s left %s" % (rew, left))
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "a.bin"), os.path.join(tmp, "b.bin")
        netfile.write(src, 5, 3, 4, *[rng.standard_normal(n).astype(np.float32) + (2 if k == 1 else 0)
                                      for k, n in enumerate(netfile.block_sizes(5, 3, 4))])
        mean, std, pol = ppo_tune.load_policy(src)
        ppo_tune.write_policy(dst, mean, std, pol)
        if open(src, "rb").read() != open(dst, "rb").read():
            failures.append("policy file not written back byte for byte")
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
