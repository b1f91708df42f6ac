#!/usr/bin/env python3
"""ALPHA 0 and 1 give the two files byte for byte and a share between moves every weight that far; files that do not
blend (other sizes, another input normalisation, no network) and an ALPHA outside [0, 1] get a clear error and no
output."""
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import blend_nets  # noqa: E402
import checks  # noqa: E402
import netfile  # noqa: E402


def run(args):
    return checks.exit_status(blend_nets.main, args)


def net(path, rng, n_in=4, n_out=3, h=6, norm=None):
    blocks = checks.random_blocks(rng, n_in, n_out, h)
    if norm is not None:
        blocks[0], blocks[1] = norm
    netfile.write(path, n_in, n_out, h, *blocks)
    return blocks


def main():
    failures = []
    rng = np.random.default_rng(7)
    with tempfile.TemporaryDirectory() as tmp:
        base, new, got, other = (os.path.join(tmp, n) for n in ("base.bin", "new.bin", "got.bin", "other.bin"))
        b = net(base, rng)
        n = net(new, rng, norm=(b[0], b[1]))
        for alpha, want in (("0", base), ("1", new), ("0.0", base)):
            rc = run([base, new, got, alpha])
            if rc != 0 or open(got, "rb").read() != open(want, "rb").read():
                failures.append("ALPHA %s: rc %d, not %s's bytes" % (alpha, rc, os.path.basename(want)))
        rc = run([base, new, got, "0.25"])
        if rc != 0:
            failures.append("ALPHA 0.25: rc %d" % rc)
        else:
            g = netfile.read(got)[3]
            for k in range(2, 8):
                want = np.asarray(b[k]) + 0.25 * (np.asarray(n[k]) - np.asarray(b[k]))
                if not np.allclose(g[k], want, atol=1e-6):
                    failures.append("ALPHA 0.25: block %d not a quarter of the way" % k)
            kept = netfile.read(base)[3]
            if g[0] != kept[0] or g[1] != kept[1]:
                failures.append("ALPHA 0.25: the input normalisation changed")

        cases = []
        net(other, rng, norm=(b[0], b[1]), h=5)
        cases.append(("other hidden size", [base, other, got, "0.5"]))
        moved = [b[0][0] + 1.0] + b[0][1:]
        net(os.path.join(tmp, "norm.bin"), rng, norm=(moved, b[1]))
        cases.append(("another input normalisation", [base, os.path.join(tmp, "norm.bin"), got, "0.5"]))
        with open(os.path.join(tmp, "short.bin"), "wb") as f:
            f.write(b"\x01\x00")
        cases.append(("a truncated file", [base, os.path.join(tmp, "short.bin"), got, "0.5"]))
        cases.append(("a missing file", [base, os.path.join(tmp, "none.bin"), got, "0.5"]))
        for alpha in ("x", "nan", "inf", "-0.1", "1.5"):
            cases.append(("ALPHA %s" % alpha, [base, new, got, alpha]))
        cases.append(("no ALPHA", [base, new, got]))
        for name, args in cases:
            if os.path.exists(got):
                os.remove(got)
            if run(args) != 1 or os.path.exists(got):
                failures.append("%s: accepted" % name)
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
