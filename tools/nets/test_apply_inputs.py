#!/usr/bin/env python3
"""An input's normalisation moves as asked and nothing else in the file changes (the network then reads input
x as the old one read (x - shift) / scale about its mean); a slot named twice takes both changes; bad changes
and files that are no network get a clear error and no output."""
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import apply_inputs  # noqa: E402
import checks  # noqa: E402
import netfile  # noqa: E402


def forward(blocks, n_in, n_out, h, x):
    mean, std, b1, w1, b2, w2, b3, w3 = [np.asarray(b, np.float64) for b in blocks]
    a = np.tanh(w1.reshape(h, n_in) @ ((x - mean) / std) + b1)
    a = np.tanh(w2.reshape(h, h) @ a + b2)
    return w3.reshape(n_out, h) @ a + b3


def main():
    failures, expect = checks.collector()
    rng = np.random.default_rng(7)
    n_in, n_out, h = 5, 3, 4
    blocks = checks.random_blocks(rng, n_in, n_out, h, sd=0.5)
    with tempfile.TemporaryDirectory() as tmp:
        src, out = os.path.join(tmp, "a.bin"), os.path.join(tmp, "out.bin")
        netfile.write(src, n_in, n_out, h, *blocks)
        before = netfile.read(src)[3]

        # (changes, slot, expected shift, expected scale)
        for changes, slot, shift, scale in (
                (["0:60:3"], 0, 60.0, 3.0),
                (["2:-1.5:1"], 2, -1.5, 1.0),
                (["4:0:0.85"], 4, 0.0, 0.85),
                (["1:2:2", "1:3:0.5"], 1, 5.0, 1.0)):
            rc = checks.exit_status(apply_inputs.main, [src, out] + changes)
            expect(rc == 0, "%s: exit %s" % (changes, rc))
            if rc != 0:
                continue
            after = netfile.read(out)[3]
            others = [k for k in range(n_in) if k != slot]
            expect(all(after[k] == before[k] for k in range(2, 8)), "%s: weights changed" % changes)
            expect(all(after[0][k] == before[0][k] and after[1][k] == before[1][k] for k in others),
                   "%s: another input moved" % changes)
            expect(abs(after[0][slot] - (before[0][slot] + shift)) < 1e-4
                   and abs(after[1][slot] - before[1][slot] * scale) < 1e-4, "%s: slot %d not moved" % (changes, slot))
            x = rng.normal(0, 1, n_in)
            old_x = x.copy()
            old_x[slot] = before[0][slot] + (x[slot] - shift - before[0][slot]) / scale
            expect(np.allclose(forward(after, n_in, n_out, h, x), forward(before, n_in, n_out, h, old_x), atol=1e-4),
                   "%s: the input is not read as (x - shift) / scale about its mean" % changes)

        bad = os.path.join(tmp, "bad.bin")
        with open(bad, "wb") as f:
            f.write(b"not a network")
        for args in ([src, out, "0:1"], [src, out, "a:1:1"], [src, out, "5:0:1"], [src, out, "-1:0:1"],
                     [src, out, "0:nan:1"], [src, out, "0:0:0"], [src, out, "0:0:-2"], [src, out, "0:0:inf"],
                     [src, out, "0:0:0.01"], [bad, out, "0:0:1"], [os.path.join(tmp, "none.bin"), out, "0:0:1"],
                     [src, out]):
            if os.path.exists(out):
                os.remove(out)
            rc = checks.exit_status(apply_inputs.main, args)
            expect(rc != 0 and not os.path.exists(out), "%s: accepted (exit %s)" % (args[1:], rc))
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
