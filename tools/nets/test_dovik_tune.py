"""The kick table search's parameter mapping and trial draw, without a server: the start parameters write
the committed table, each parameter moves exactly the cells it names, and each batch plays starts of its
own, none of them a start of the measuring seed."""
import importlib.util
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import dovik_measure  # noqa: E402
import make_dovik_kick  # noqa: E402

spec = importlib.util.spec_from_file_location("dovik_tune", os.path.join(HERE, "dovik_tune.py"))
tune = importlib.util.module_from_spec(spec)
spec.loader.exec_module(tune)

failures, expect = checks.collector()


def read(path):
    steers = []
    blocks, switches = make_dovik_kick.read_table(path, steers)
    return blocks, switches, steers


def table(params):
    with tempfile.TemporaryDirectory(prefix="dovik-tune-test-") as d:
        tune.write(params, d)
        return read(os.path.join(d, "dovik_kick.csv"))


def cells(tab):
    """{(block, joint, column): value} of a table read by the generator; the switch as (-1, 0, 0), a ball line's
    early, late, start and cap as (-2, joint, 0..3)."""
    blocks, switches, steers = tab
    out = {(-1, 0, 0): switches[0][2]}
    for _, joint, early, late, start, stop in steers:
        out.update({(-2, joint, 0): early, (-2, joint, 1): late, (-2, joint, 2): start})
        if stop is not None:
            out[(-2, joint, 3)] = stop
    for m, rows in enumerate(blocks):
        for r in rows:
            for c, v in enumerate(r[2:]):
                out[(m, r[0], c)] = v
    return out


start = {p["name"]: p["start"] for p in tune.PARAMS}
committed = read(os.path.join(HERE, "dovik_kick.csv"))
expect(table(start) == committed, "the start parameters do not write the committed table")

# each parameter and the cells it moves: (block, joint, column), columns early, late, early target, early gain,
# late target, late gain; block 0 kicks, block 1 is the walk step
KICK_RIGHT, KICK_LEFT = (7, 9, 11), (6, 8, 10)
MOVES = {
    "strike_hip": [(0, 7, 2)], "strike_knee": [(0, 9, 2)], "strike_ankle": [(0, 11, 2)],
    "land_hip": [(0, 7, 4)], "land_knee": [(0, 9, 4)], "land_ankle": [(0, 11, 4)],
    "lean_hip": [(0, 6, 2)], "stand_hip": [(0, 6, 4)], "stand_knee": [(0, 8, 4)], "stand_ankle": [(0, 10, 4)],
    "strike_gain": [(0, j, 3) for j in KICK_RIGHT + (6,)],
    "land_gain": [(0, j, 5) for j in KICK_RIGHT + KICK_LEFT],
    "step_gain": [(1, j, c) for j in KICK_RIGHT + KICK_LEFT for c in (3, 5)],
    "switch": [(-1, 0, 0)],
    "steer": [(-2, 5, 0), (-2, 5, 1)], "steer_from": [(-2, 5, 2)],
}
expect(sorted(MOVES) == sorted(start), "the table of moves does not name every parameter")
base = cells(committed)
for p in tune.PARAMS:
    moved = dict(start)
    # a step the writer's rounding keeps, within the bounds
    moved[p["name"]] = p["start"] + p["step"] if p["start"] + p["step"] <= p["high"] else p["start"] - p["step"]
    got = cells(table(moved))
    changed = sorted(k for k in got if abs(got[k] - base[k]) > 1e-9)
    expect(changed == sorted(MOVES[p["name"]]), "%s moved %s" % (p["name"], changed))
    expect(all(abs(abs(got[k] - base[k]) - p["step"]) < 1e-6 for k in changed),
           "%s: the cells moved by other than its step" % p["name"])

# fresh starts per batch; none is a start the measuring seed (1) gives its first thousand trials
measuring = {dovik_measure.start(1, k) for k in range(1000)}
seen = []
for batch in range(20):
    ks = list(tune.trials(batch))
    expect(len(ks) == tune.TRIALS, "batch %d plays %d trials" % (batch, len(ks)))
    seen += [dovik_measure.start(tune.SEED, k) for k in ks]
expect(len(set(seen)) == len(seen), "two batches share a start")
expect(not measuring & set(seen), "a searched start is one of the measuring seed's")

print("dovik_tune: %d parameters mapped, %d starts drawn" % (len(tune.PARAMS), len(seen)))
sys.exit(checks.report(failures))
