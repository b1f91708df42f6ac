"""The sprint-turn's sprint network: the committed table has its steering input limited (the generator leaves it
byte for byte as it is), and evaluated as the player evaluates it, a deviation beyond the limit answers as the limit
while one within it still reaches the network."""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import make_sprint_rot as mr  # noqa: E402

failures, expect = checks.collector()

expect(checks.regenerates(mr.main, checks.WEIGHTS, "sym_ext19.inc", "sym_ext19.inc"),
       "the committed sym_ext19.inc does not have its steering input limited")

tables = checks.committed_tables("sym_ext19")
sprint = checks.compiled_network(tables)
rng = np.random.default_rng(7)
for trial in range(10):
    x = np.array(tables[0]) + rng.normal(0, 1, 80) * np.array(tables[1])
    answers = {}
    for dev in (-10, -8, -mr.LIMIT, -3, 3, mr.LIMIT, 8, 10):
        x[mr.STEER] = dev
        answers[dev] = sprint(x)
    for beyond, limit in ((10, mr.LIMIT), (8, mr.LIMIT), (-10, -mr.LIMIT), (-8, -mr.LIMIT)):
        expect(np.max(np.abs(answers[beyond] - answers[limit])) < 1e-6,
               "trial %d: a deviation of %g does not answer as the limit" % (trial, beyond))
    expect(np.max(np.abs(answers[3] - answers[mr.LIMIT])) > 1e-3, "trial %d: the deviation does not reach" % trial)
    expect(np.max(np.abs(answers[3] - answers[-3])) > 1e-3, "trial %d: the deviation's sign does not reach" % trial)

sys.exit(checks.report(failures))
