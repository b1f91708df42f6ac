#!/usr/bin/python3
"""Tuning problem (tools/tune/tune.py) of type 4's sprint-turn sprint (sym_ext19): offsets on the outputs of the legs'
pitch joints, both sides alike (outputs 4-5 hip pitch, 6-7 knee, 8-9 ankle pitch; one output unit is 4-5 degrees).

    /usr/bin/python3 tools/tune/tune.py tools/nets/sprint_rot_search.py --jobs 7 --popsize 7 --evals 210

The robot the sprint throws over falls backward after a forward lurch. Each candidate runs the runner's sprint-turn
(skill_eval.py's runs: 10 m to the target at 0, 45 or 90 degrees off the start heading, from a stand or after 2 s of
the player's walk toward it) SPRINT_ROT_RUNS times (default 24), starts drawn fresh per CMA-ES batch from
SPRINT_ROT_SEED (default 600), the offsets added to the table the runner was built with (--sprint-rot-shape, gait
share 1). Score per run: minus one for a fall, else half the run's speed (m/s to the arrival 1.5 m from the target, 0
if it did not arrive), averaged over the runs. Findings: tools/nets/README.md, "The sprint-turn's sprint reshaped".
"""
import argparse
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_neutral  # noqa: E402
import skill_eval  # noqa: E402
import sprint_kick_search  # noqa: E402

NAME = "sprintrot"
OUTPUTS = 22
PITCH = {"hip": (4, 5), "knee": (6, 7), "ankle": (8, 9)}
PARAMS = [{"name": j, "start": 0.0, "step": 0.1, "low": -4.0, "high": 4.0} for j in PITCH]
SPEED_WEIGHT = 0.5


def shape(params):
    """The 45 numbers of --sprint-rot-shape: gait share 1, the start posture, the candidate's offsets."""
    offsets = [0.0] * OUTPUTS
    for j, cs in PITCH.items():
        for c in cs:
            offsets[c] = params[j]
    return [1.0] + make_neutral.policy_posture_bias() + offsets


def write(params, directory):
    sprint_kick_search.write_shape(shape(params), directory)


def starts(batch):
    """(bearing, start index k of skill_eval.start_of, seconds of the walk before) per run."""
    runs = int(os.environ.get("SPRINT_ROT_RUNS", "24"))
    rng = random.Random(int(os.environ.get("SPRINT_ROT_SEED", "600")) * 1000 + batch)
    return [(rng.choice((0, 45, 90)), rng.randrange(15), rng.choice((0.0, 2.0))) for _ in range(runs)]


def evaluate(directory, ctx):
    prefix, slot = ctx.netns.rsplit("-", 1)
    score, details = 0.0, {"runs": 0, "fell": 0, "arrived": 0, "speed": 0.0, "before": 0}
    for bearing, k, walk_first in starts(ctx.batch):
        a = argparse.Namespace(build=ctx.build_dir, prefix=prefix, walk_first=walk_first, run_first=0.0,
                               distance=10.0, walk_after=False, walk_ahead=False, logs="",
                               runner_args="--sprint-rot-shape " + os.path.join(directory, "shape.txt"))
        r = skill_eval.run_job(a, int(slot), (4, "sprint-rot", bearing, k, ctx.program("runner"), ""))
        if r.get("error") or r.get("before_start"):  # no run of the skill: the walk before it fell
            details["before"] += 1
            continue
        details["runs"] += 1
        if r.get("fell"):
            details["fell"] += 1
            score -= 1
        elif r.get("arrived"):
            details["arrived"] += 1
            details["speed"] += r["speed"]
            score += SPEED_WEIGHT * r["speed"]
    if details["arrived"]:
        details["speed"] = round(details["speed"] / details["arrived"], 3)
    return score / max(1, details["runs"]), details
