#!/usr/bin/env python3
"""Fine-tuning from a network file (train_clone.py --init, netfile.read): the start is the file's network
exactly, and files of the wrong shape are refused; --output-layer keeps the hidden layers as they were."""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import netfile  # noqa: E402

N_IN, N_OUT, H = 6, 3, 64


def evaluate(blocks, x):
    """The player's evaluator: normalise, clip to +-5, two tanh layers, linear output."""
    mean, std, b1, w1, b2, w2, b3, w3 = [np.asarray(b, np.float64) for b in blocks]
    n_in, n_out = len(mean), len(b3)
    xn = np.clip((x - mean) / std, -5, 5)
    h1 = np.tanh(xn @ w1.reshape(H, n_in).T + b1)
    h2 = np.tanh(h1 @ w2.reshape(H, H).T + b2)
    return h2 @ w3.reshape(n_out, H).T + b3


def train(tmp, data, init, epochs, n_in=N_IN, extra=()):
    out = os.path.join(tmp, "out.bin")
    r = subprocess.run([sys.executable, os.path.join(HERE, "train_clone.py"), data, str(n_in), out,
                        "--outputs", str(N_OUT), "--epochs", str(epochs)] + (["--init", init] if init else []) +
                       list(extra), capture_output=True, text=True)
    return r, out


def main():
    rng = np.random.default_rng(5)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        # A network whose blocks all differ, so a swapped or transposed block shows in its outputs.
        blocks = [rng.normal(0, 2, N_IN), rng.uniform(0.5, 3, N_IN), rng.normal(0, 0.3, H),
                  rng.normal(0, 0.3, H * N_IN), rng.normal(0, 0.3, H), rng.normal(0, 0.2, H * H),
                  rng.normal(0, 1, N_OUT), rng.normal(0, 0.5, N_OUT * H)]
        init = os.path.join(tmp, "init.bin")
        netfile.write(init, N_IN, N_OUT, H, *[b.tolist() for b in blocks])
        x = rng.normal(0, 2, (400, N_IN))
        y = evaluate(blocks, x) * 0.5 + 1.0  # records that disagree with the file
        data = os.path.join(tmp, "d.f32")
        np.concatenate([x, y], 1).astype("<f4").tofile(data)
        read = netfile.read(init)
        if read[:3] != (N_IN, N_OUT, H) or any(len(a) != len(b) for a, b in zip(read[3], blocks)):
            failures.append("netfile.read: sizes")
        r, out = train(tmp, data, init, 0)
        if r.returncode != 0:
            failures.append("--init, 0 epochs: exit %d %s" % (r.returncode, r.stderr))
        else:
            got = evaluate(netfile.read(out)[3], x)
            err = np.abs(got - evaluate(read[3], x)).max()
            if err > 1e-4:
                failures.append("--init, 0 epochs: outputs moved by %g" % err)
            start_err = np.abs(got - y).mean()
            r, out = train(tmp, data, init, 20)
            tuned_err = np.abs(evaluate(netfile.read(out)[3], x) - y).mean()
            if r.returncode != 0 or not tuned_err < 0.5 * start_err:
                failures.append("--init, 20 epochs: error %g from %g" % (tuned_err, start_err))
            if netfile.read(out)[3][:2] != read[3][:2]:
                failures.append("--init: the input normalisation changed")
            r, out = train(tmp, data, init, 20, extra=["--output-layer"])
            head = netfile.read(out)[3]
            head_err = np.abs(evaluate(head, x) - y).mean()
            if r.returncode != 0 or head[:6] != read[3][:6] or not head_err < 0.8 * start_err:
                failures.append("--output-layer: exit %d, hidden layers kept %s, error %g from %g" % (
                    r.returncode, head[:6] == read[3][:6], head_err, start_err))
        r, _ = train(tmp, data, "", 1, extra=["--output-layer"])
        if r.returncode == 0 or "--init" not in r.stderr:
            failures.append("--output-layer without --init: exit %d" % r.returncode)
        # Refused: a file of another shape, a truncated file.
        bad = os.path.join(tmp, "bad.bin")
        netfile.write(bad, N_IN + 1, N_OUT, H, *[[0.0] * n for n in (
            N_IN + 1, N_IN + 1, H, H * (N_IN + 1), H, H * H, N_OUT, N_OUT * H)])
        r, _ = train(tmp, data, bad, 0)
        if r.returncode == 0 or "network" not in r.stderr:
            failures.append("--init with a %d-input file: exit %d" % (N_IN + 1, r.returncode))
        with open(init, "rb") as f:
            raw = f.read()
        for name, content in (("truncated", raw[:-4]), ("header only", raw[:12]), ("empty", b"")):
            with open(bad, "wb") as f:
                f.write(content)
            try:
                netfile.read(bad)
                failures.append("netfile.read accepted a %s file" % name)
            except ValueError:
                pass
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
