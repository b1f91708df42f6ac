"""The tools' own table tests print each failure and exit non-zero when any failed."""
import os
import shutil
import tempfile

import numpy as np

import emit_tables
import netfile

# The committed compiled-in tables.
WEIGHTS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "skills",
                       "networks", "weights")


def random_blocks(rng, n_in, n_out, n_hidden, sd=0.3):
    """A small network's blocks drawn from rng (float32 values), its deviations kept clear of the format's floor."""
    blocks = [rng.normal(0, sd, n).astype(np.float32).tolist() for n in netfile.block_sizes(n_in, n_out, n_hidden)]
    blocks[1] = [abs(v) + 0.5 for v in blocks[1]]
    return blocks


def compiled_network(tables, hidden=64, clip=5.0):
    """A compiled two-hidden-layer table (mean, deviation, then three layers) evaluated as the player evaluates it:
    inputs over their deviation, clipped at +-clip, two tanh layers, linear outputs."""
    mean, dev, k1, b1, k2, b2, k3, b3 = [np.array(t, dtype=np.float64) for t in tables]
    k1, k2, k3 = k1.reshape(hidden, -1), k2.reshape(hidden, hidden), k3.reshape(-1, hidden)

    def run(x):
        z = np.clip((np.asarray(x, dtype=np.float64) - mean) / dev, -clip, clip)
        return k3 @ np.tanh(k2 @ np.tanh(k1 @ z + b1) + b2) + b3
    return run


def committed_tables(name, network="sym_ext19"):
    """The committed table WEIGHTS/NAME.inc, read in the layout of `network`."""
    return emit_tables.read(os.path.join(WEIGHTS, name + ".inc"), emit_tables.networks()[network])


def regenerates(main, tables, source, written):
    """True when a generator's main(["--tables", DIR]), run on a copy of tables/source, writes tables/written byte
    for byte: the committed table is the generator's output."""
    with tempfile.TemporaryDirectory(prefix="regenerate-") as d:
        shutil.copy(os.path.join(tables, source), d)
        if main(["--tables", d]) != 0:
            return False
        with open(os.path.join(d, written), "rb") as a, open(os.path.join(tables, written), "rb") as b:
            return a.read() == b.read()


def collector():
    """A failures list and the expect(cond, text) that appends text to it when cond is false."""
    failures = []

    def expect(cond, text):
        if not cond:
            failures.append(text)
    return failures, expect


def report(failures):
    for f in failures:
        print("FAIL:", f)
    print("ok" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


def exit_status(main, args):
    """A tool's main(args) exit status; a message handed to sys.exit counts as 1."""
    try:
        return main(args)
    except SystemExit as e:
        return e.code if isinstance(e.code, int) else 1
