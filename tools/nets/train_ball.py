#!/usr/bin/env python3
"""Trains one ball predictor network (inputs 3n + 1, two ReLU layers of 97 + n units,
linear output of 3) on the data of tools/nets/ball_data and writes its raw tables in the
order of emit_tables.py (kern1, bias1, kern2, bias2, kern3, bias3).

  train_ball.py DATA.f32 N OUT.raw [--epochs E] [--max-samples M] [--seed S]

Python 3 with numpy. Six units of each hidden layer carry the newest sighting through
unchanged (relu(v) - relu(-v) = v), so the trained units only learn the displacement from
it. Inputs and targets are standardised for training; the scalings are folded into the
first and last layers afterwards, since the evaluator normalises nothing. Fixed seeds; a
10 % validation split is reported.
"""
import argparse
import sys

import numpy as np


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("n", type=int)
    ap.add_argument("out")
    ap.add_argument("--epochs", type=int, default=12)
    ap.add_argument("--max-samples", type=int, default=300000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hidden", type=int, default=0, help="default 97 + n")
    a = ap.parse_args(argv)
    n_in = 3 * a.n + 1
    full_hidden = a.hidden or 97 + a.n
    hidden = full_hidden - 6  # trained units; the rest pass the newest sighting through
    newest_cols = [3 * a.n - 2, 3 * a.n - 1, 3 * a.n]
    raw = np.fromfile(a.data, dtype="<f4").reshape(-1, n_in + 3)
    rng = np.random.default_rng(a.seed)
    if len(raw) > a.max_samples:
        raw = raw[rng.choice(len(raw), a.max_samples, replace=False)]
    raw = raw[rng.permutation(len(raw))]
    n_val = max(1, len(raw) // 10)
    X = raw[:, :n_in].astype(np.float64)
    Y = raw[:, n_in:].astype(np.float64) - X[:, newest_cols]
    xm, xs = X.mean(0), X.std(0) + 1e-3
    ym, ys = Y.mean(0), Y.std(0) + 1e-3
    Xn = ((X - xm) / xs).astype(np.float32)
    Yn = ((Y - ym) / ys).astype(np.float32)
    Xv, Yv = Xn[:n_val], Yn[:n_val]
    Xt, Yt = Xn[n_val:], Yn[n_val:]

    def he(fan_in, fan_out):
        return (rng.standard_normal((fan_out, fan_in)) * np.sqrt(2.0 / fan_in)).astype(np.float32)

    P = [he(n_in, hidden), np.zeros(hidden, np.float32), he(hidden, hidden), np.zeros(hidden, np.float32),
         he(hidden, 3) * 0.5, np.zeros(3, np.float32)]
    M = [np.zeros_like(p) for p in P]
    V = [np.zeros_like(p) for p in P]
    b1, b2, eps = 0.9, 0.999, 1e-8
    t = 0
    batch = 256
    steps_per_epoch = len(Xt) // batch

    def forward(x):
        z1 = x @ P[0].T + P[1]
        h1 = np.maximum(z1, 0)
        z2 = h1 @ P[2].T + P[3]
        h2 = np.maximum(z2, 0)
        return h1, h2, h2 @ P[4].T + P[5]

    for epoch in range(a.epochs):
        lr = 1e-3 * (0.5 ** max(0, epoch - a.epochs // 2))
        order = rng.permutation(len(Xt))
        for s in range(steps_per_epoch):
            idx = order[s * batch:(s + 1) * batch]
            x, y = Xt[idx], Yt[idx]
            h1, h2, out = forward(x)
            g = (out - y) * (2.0 / len(x) / 3.0)
            grads = [None] * 6
            grads[4] = g.T @ h2
            grads[5] = g.sum(0)
            g2 = (g @ P[4]) * (h2 > 0)
            grads[2] = g2.T @ h1
            grads[3] = g2.sum(0)
            g1 = (g2 @ P[2]) * (h1 > 0)
            grads[0] = g1.T @ x
            grads[1] = g1.sum(0)
            t += 1
            for i in range(6):
                M[i] = b1 * M[i] + (1 - b1) * grads[i]
                V[i] = b2 * V[i] + (1 - b2) * grads[i] * grads[i]
                mh = M[i] / (1 - b1 ** t)
                vh = V[i] / (1 - b2 ** t)
                P[i] = (P[i] - lr * mh / (np.sqrt(vh) + eps)).astype(np.float32)
        _, _, ov = forward(Xv)
        err = (ov - Yv) * ys
        print("n=%d epoch %d validation rms (m): x %.3f y %.3f z %.3f" %
              (a.n, epoch, *np.sqrt((err ** 2).mean(0))), file=sys.stderr)

    # Fold the standardisation into the first and last layers.
    W1 = P[0].astype(np.float64) / xs
    c1 = P[1].astype(np.float64) - W1 @ xm
    W3 = P[4].astype(np.float64) * ys[:, None]
    c3 = P[5].astype(np.float64) * ys + ym
    H = full_hidden
    A1 = np.zeros((H, n_in)); d1 = np.zeros(H)
    A1[:hidden], d1[:hidden] = W1, c1
    A2 = np.zeros((H, H)); d2 = np.zeros(H)
    A2[:hidden, :hidden], d2[:hidden] = P[2], P[3]
    A3 = np.zeros((3, H))
    A3[:, :hidden] = W3
    for c, col in enumerate(newest_cols):
        u = hidden + 2 * c
        A1[u, col], A1[u + 1, col] = 1.0, -1.0
        A2[u, u], A2[u + 1, u + 1] = 1.0, 1.0
        A3[c, u], A3[c, u + 1] = 1.0, -1.0
    tables = [A1, d1, A2, d2, A3, c3]
    flat = np.concatenate([np.asarray(tb, np.float64).ravel() for tb in tables]).astype("<f4")
    if not np.all(np.isfinite(flat)):
        sys.exit("train_ball: non-finite weight")
    flat.tofile(a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
