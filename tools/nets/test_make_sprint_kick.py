"""The sprint-turn's kick network: the committed table is the generator's output from the committed sprint table,
byte for byte, and evaluated as the player evaluates it (inputs over their deviation, clipped at +-5, two tanh
layers, linear outputs) it answers any input as the sprint network answers the same input with the kick's four
inputs at the sprint's straight-on values, reshaped about the start posture by the generator's GAIT and OFFSET; and the
search's shape file turns that table into its candidate's."""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import make_neutral  # noqa: E402
import make_sprint_kick as mk  # noqa: E402
import sprint_kick_search  # noqa: E402

failures, expect = checks.collector()

expect(checks.regenerates(mk.main, checks.WEIGHTS, "sym_ext19.inc", "sym_ext19_kick.inc"),
       "the committed sym_ext19_kick.inc is not the generator's output")

sprint_tables = checks.committed_tables("sym_ext19")
sprint = checks.compiled_network(sprint_tables)
kick = checks.compiled_network(checks.committed_tables("sym_ext19_kick"))
posture = np.array(make_neutral.policy_posture_bias())
rng = np.random.default_rng(5)
for trial in range(20):
    x = np.array(sprint_tables[0]) + rng.normal(0, 1, mk.IN) * np.array(sprint_tables[1])
    held = x.copy()
    for i, v in mk.HELD.items():
        held[i] = sprint_tables[0][i] if v is None else v
    written = x.copy()
    written[list(mk.HELD)] = [trial % 19, 0.04, rng.uniform(0, 1), rng.uniform(-0.5, 0.5)]
    want = posture + mk.GAIT * (sprint(held) - posture) + np.array(mk.OFFSET)
    err = np.max(np.abs(kick(written) - want))
    expect(err < 1e-4, "trial %d: the kick answers %.2g away from the sprint" % (trial, err))

# a cycle count below the cap, or a turn, reaches the sprint but not the kick
x = np.array(sprint_tables[0])
turned = x.copy()
turned[0], turned[2] = 40, 8
expect(np.max(np.abs(sprint(turned) - sprint(x))) > 1e-3, "the held inputs do not matter to the sprint")
expect(np.max(np.abs(kick(turned) - kick(x))) == 0, "a held input reaches the kick")

# the search's shape file, applied to the table built with the generator's constants, gives the candidate's table
candidate = {"gait": 0.8, **{"o%02d" % c: 0.1 * c - 1 for c in range(22)}}
numbers = sprint_kick_search.shape(candidate)
rel, post, off = numbers[0], np.array(numbers[1:23]), np.array(numbers[23:])
expect(np.max(np.abs(post - posture)) == 0, "the shape's posture is not the generator's")
sprint_out = rng.normal(0, 3, 22)
built = posture + mk.GAIT * (sprint_out - posture) + np.array(mk.OFFSET)
want = posture + 0.8 * (sprint_out - posture) + np.array([candidate["o%02d" % c] for c in range(22)])
expect(np.max(np.abs(post + rel * (built - post) + off - want)) < 1e-9, "the shape file does not give the candidate")

sys.exit(checks.report(failures))
