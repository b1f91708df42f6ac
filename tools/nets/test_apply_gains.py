#!/usr/bin/env python3
"""Recorded gains rebuild es_tune's file byte for byte (also a search's run from an already tuned file, as a second
set after `then`) and gains of 1 leave a file as it is; a gains file or list of
the wrong count, a word that is no number, a non-finite or non-positive gain, or a file that is no network gets a
clear error and no output."""
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import apply_gains  # noqa: E402
import checks  # noqa: E402
import es_tune  # noqa: E402
import netfile  # noqa: E402


def run(args):
    return checks.exit_status(apply_gains.main, args)


def main():
    failures = []
    rng = np.random.default_rng(5)
    n_in, n_out, h = 4, 3, 6
    blocks = checks.random_blocks(rng, n_in, n_out, h)
    with tempfile.TemporaryDirectory() as tmp:
        src, want, got, gains = (os.path.join(tmp, n) for n in ("a.bin", "want.bin", "got.bin", "g.gains"))
        netfile.write(src, n_in, n_out, h, *blocks)
        # Offsets as es_tune's state holds them (float64), written with repr: the same bytes as es_tune's writer.
        z = rng.normal(0, 0.05, n_out)
        es_tune.Network(src, ["gains"]).write(want, z)
        with open(gains, "w") as f:
            f.write("# es_tune.py ... --seed 1\n%s  # hip\n%s\n" % (repr(z[0]), " ".join(repr(v) for v in z[1:])))
        rc = run([src, got, gains])
        if rc != 0 or open(want, "rb").read() != open(got, "rb").read():
            failures.append("recorded offsets: rc %d, not es_tune's bytes" % rc)
        # A second search from the first one's file: its offsets after `then` give the second file's bytes.
        z2 = rng.normal(0, 0.05, n_out)
        want2 = os.path.join(tmp, "want2.bin")
        es_tune.Network(want, ["gains"]).write(want2, z2)
        with open(gains, "w") as f:
            f.write("%s\n then  # from the first search's file\n%s\n" % (
                " ".join(repr(v) for v in z), " ".join(repr(v) for v in z2)))
        rc = run([src, got, gains])
        if rc != 0 or open(want2, "rb").read() != open(got, "rb").read():
            failures.append("two recorded sets: rc %d, not the second search's bytes" % rc)
        rc = run([src, got, "1,1,1"])
        if rc != 0 or open(src, "rb").read() != open(got, "rb").read():
            failures.append("gains 1,1,1: rc %d, the file changed" % rc)

        for name, text in (("too few", "0.1 0.2"), ("too many", "0 0 0 0"), ("not a number", "0.1 x 0.2"),
                           ("non-finite", "0.1 nan 0.2"), ("gain 0", "0.1 -1 0.2"), ("commented out", "0.1 0.2 # 0.3"),
                           ("second set too few", "0.1 0.2 0.3\nthen\n0.1 0.2"), ("empty set", "0.1 0.2 0.3\nthen\n"),
                           ("then on a line with offsets", "0.1 0.2 0.3 then 0.1 0.2 0.3")):
            with open(gains, "w") as f:
                f.write(text)
            if os.path.exists(got):
                os.remove(got)
            if run([src, got, gains]) != 1 or os.path.exists(got):
                failures.append("gains file %s (%r): accepted" % (name, text))
        for text in ("1,1", "1,x,1", "1,inf,1"):
            if run([src, got, text]) != 1 or os.path.exists(got):
                failures.append("gains %r: accepted" % text)
        with open(gains, "w") as f:
            f.write("0 0 0")
        with open(src, "wb") as f:
            f.write(b"\x01\x00")
        if run([src, got, gains]) != 1:
            failures.append("a truncated network file: accepted")
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
