#!/usr/bin/env python3
"""Trains a network by behaviour cloning on the records of tools/nets/teacher_rollout (each:
N_IN observation values, then N_OUT teacher outputs) and writes it either in the embedded
network format (tools/nets/netfile.py) or, with --raw, as the float32 tables of a
compiled-in network in emit_tables.py's order (mean, stdev, kern1, bias1, kern2, bias2,
kern3, bias3).

  train_clone.py DATA.f32 N_IN OUT [--outputs N_OUT] [--raw] [--epochs E] [--seed S] [--batch B] [--lr L]
                 [--init FILE] [--output-layer]

Python 3 with numpy. The forward pass is the evaluator's: inputs normalised by the data's
mean and deviation (deviation floored at 0.1), clipped to +-5, two tanh layers, linear
output. Targets are standardised for training and the scaling folded into the output
layer. MSE, Adam, fixed seed, 10 % validation split (reported, RMS in output units).
--init FILE: start from that network file's weights and keep its input normalisation (fine-tuning a
network on new records, so that what it learned from records no longer at hand stays where the new ones
say nothing). --output-layer (with --init): only the output layer learns; the hidden layers keep the
file's features, so a fine-tune cannot reshape what the other states share with the new ones.
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netfile  # noqa: E402


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("n_in", type=int)
    ap.add_argument("out")
    ap.add_argument("--epochs", type=int, default=40)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hidden", type=int, default=64)
    ap.add_argument("--outputs", type=int, default=20)
    ap.add_argument("--raw", action="store_true")
    ap.add_argument("--batch", type=int, default=128)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--init", default="")
    ap.add_argument("--output-layer", action="store_true")
    a = ap.parse_args(argv)
    if a.output_layer and not a.init:
        sys.exit("train_clone: --output-layer needs --init (a network whose hidden layers to keep)")
    N_OUT = a.outputs
    raw = np.fromfile(a.data, dtype="<f4").reshape(-1, a.n_in + N_OUT).astype(np.float64)
    if not np.all(np.isfinite(raw)):
        sys.exit("train_clone: non-finite record in %s" % a.data)
    rng = np.random.default_rng(a.seed)
    raw = raw[rng.permutation(len(raw))]
    n_val = max(1, len(raw) // 10)
    X, Y = raw[:, :a.n_in], raw[:, a.n_in:]
    mean = X.mean(0).astype(np.float32)
    std = np.maximum(X.std(0), netfile.STD_FLOOR).astype(np.float32)
    init = None
    if a.init:
        n_in, n_out, n_hidden, init = netfile.read(a.init)
        if (n_in, n_out, n_hidden) != (a.n_in, N_OUT, a.hidden):
            sys.exit("train_clone: %s is a %d-%d-%d network, not %d-%d-%d" % (
                a.init, n_in, n_hidden, n_out, a.n_in, a.hidden, N_OUT))
        mean = np.asarray(init[0], np.float32)
        std = np.asarray(init[1], np.float32)
    # Exactly the evaluator's input step, in single precision.
    Xn = np.clip((X.astype(np.float32) - mean) / std, -5.0, 5.0).astype(np.float32)
    ym, ys = Y.mean(0), Y.std(0) + 1e-3
    Yn = ((Y - ym) / ys).astype(np.float32)
    Xv, Yv = Xn[:n_val], Yn[:n_val]
    Xt, Yt = Xn[n_val:], Yn[n_val:]
    H = a.hidden

    def glorot(fan_in, fan_out):
        return (rng.standard_normal((fan_out, fan_in)) * np.sqrt(1.0 / fan_in)).astype(np.float32)

    P = [glorot(a.n_in, H), np.zeros(H, np.float32), glorot(H, H), np.zeros(H, np.float32),
         glorot(H, N_OUT) * 0.5, np.zeros(N_OUT, np.float32)]
    if init is not None:
        # The file's output layer in the standardised targets of these records.
        w3 = np.asarray(init[7], np.float64).reshape(N_OUT, H)
        P = [np.asarray(init[3], np.float32).reshape(H, a.n_in), np.asarray(init[2], np.float32),
             np.asarray(init[5], np.float32).reshape(H, H), np.asarray(init[4], np.float32),
             (w3 / ys[:, None]).astype(np.float32), ((np.asarray(init[6], np.float64) - ym) / ys).astype(np.float32)]
    M = [np.zeros_like(p) for p in P]
    V = [np.zeros_like(p) for p in P]
    b1, b2, eps = 0.9, 0.999, 1e-8
    t = 0
    batch = a.batch
    steps = max(1, len(Xt) // batch)

    def forward(x):
        h1 = np.tanh(x @ P[0].T + P[1])
        h2 = np.tanh(h1 @ P[2].T + P[3])
        return h1, h2, h2 @ P[4].T + P[5]

    for epoch in range(a.epochs):
        lr = a.lr * (0.5 ** max(0, (epoch - a.epochs // 2) // max(1, a.epochs // 8)))
        order = rng.permutation(len(Xt))
        for s in range(steps):
            idx = order[s * batch:(s + 1) * batch]
            x, y = Xt[idx], Yt[idx]
            h1, h2, out = forward(x)
            g = (out - y) * (2.0 / len(x) / N_OUT)
            grads = [None] * 6
            grads[4] = g.T @ h2
            grads[5] = g.sum(0)
            g2 = (g @ P[4]) * (1 - h2 * h2)
            grads[2] = g2.T @ h1
            grads[3] = g2.sum(0)
            g1 = (g2 @ P[2]) * (1 - h1 * h1)
            grads[0] = g1.T @ x
            grads[1] = g1.sum(0)
            t += 1
            for i in range(4 if a.output_layer else 0, 6):
                M[i] = b1 * M[i] + (1 - b1) * grads[i]
                V[i] = b2 * V[i] + (1 - b2) * grads[i] * grads[i]
                mh = M[i] / (1 - b1 ** t)
                vh = V[i] / (1 - b2 ** t)
                P[i] = (P[i] - lr * mh / (np.sqrt(vh) + eps)).astype(np.float32)
        if epoch == a.epochs - 1 or epoch % 5 == 0:
            _, _, ov = forward(Xv)
            err = (ov - Yv) * ys
            print("%s epoch %d validation rms (output units) %.4f" %
                  (os.path.basename(a.out), epoch, np.sqrt((err ** 2).mean())), file=sys.stderr)

    W3 = P[4].astype(np.float64) * ys[:, None]
    c3 = P[5].astype(np.float64) * ys + ym
    blocks = [mean, std, P[1], P[0], P[3], P[2], c3, W3]
    flat = [np.asarray(b, np.float32).ravel() for b in blocks]
    if not all(np.all(np.isfinite(b)) for b in flat):
        sys.exit("train_clone: non-finite weight")
    if a.raw:
        order = [0, 1, 3, 2, 5, 4, 7, 6]  # mean, stdev, kern1, bias1, kern2, bias2, kern3, bias3
        np.concatenate([flat[i] for i in order]).astype("<f4").tofile(a.out)
    else:
        netfile.write(a.out, a.n_in, N_OUT, H, *[b.tolist() for b in flat])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
