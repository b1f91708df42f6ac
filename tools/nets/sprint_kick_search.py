#!/usr/bin/python3
"""Tuning problem (tools/tune/tune.py) of type 4's sprint-turn kick: the gait's share and the 22 output offsets that
make_sprint_kick.py folds into the kick's table (out = posture + GAIT * (sprint - posture) + OFFSET).

    /usr/bin/python3 tools/tune/tune.py tools/nets/sprint_kick_search.py --jobs 7 --popsize 14 --evals 308

Each candidate runs the runner's sprint-turn on SPRINT_KICK_PLACES placements (default 20, fresh per CMA-ES batch
from SPRINT_KICK_SEED, default 500): type 4 4.5-6.5 m behind the ball at the centre, up to 0.4 m aside and 20 degrees
off, the target 1-3 m beyond the ball and up to 0.5 m aside, play on from 0.5 s, the player's walk toward a point 3 m
past the target once the skill ends, 20 s. The runner plays the candidate through --sprint-kick-shape on the table it
was built with, so the parameters are absolute (the generator's constants) and the shape file holds the change from
that table. Score: minus one for every run that reached the kick and then fell, 0.2 for every ball that moved more
than 0.5 m, over the placements. Standard library only.
"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_neutral  # noqa: E402
import make_sprint_kick as mk  # noqa: E402

NAME = "sprintkick"
OUTPUTS = 22
PARAMS = [{"name": "gait", "start": mk.GAIT, "step": 0.15, "low": 0.3, "high": 1.6}] + [
    {"name": "o%02d" % c, "start": mk.OFFSET[c], "step": 0.6, "low": -4.0, "high": 4.0} for c in range(OUTPUTS)]
STARTED = "runner: the sprint-turn's kick started"


def shape(params):
    """The 45 numbers of --sprint-kick-shape that turn the built table (the generator's GAIT, OFFSET) into the
    candidate's."""
    rel = params["gait"] / mk.GAIT
    offsets = [params["o%02d" % c] - rel * mk.OFFSET[c] for c in range(OUTPUTS)]
    return [rel] + make_neutral.policy_posture_bias() + offsets


def write_shape(numbers, directory):
    """The shape file (the runner's --sprint-kick-shape or --sprint-rot-shape) of a candidate."""
    with open(os.path.join(directory, "shape.txt"), "w") as f:
        f.write(" ".join("%.6f" % v for v in numbers) + "\n")


def write(params, directory):
    write_shape(shape(params), directory)


def placements(batch):
    places = int(os.environ.get("SPRINT_KICK_PLACES", "20"))
    rng = random.Random(int(os.environ.get("SPRINT_KICK_SEED", "500")) * 1000 + batch)
    return [(round(rng.uniform(-6.5, -4.5), 2), round(rng.uniform(-0.4, 0.4), 2), round(rng.uniform(-20, 20), 1),
             round(rng.uniform(1.0, 3.0), 2), round(rng.uniform(-0.5, 0.5), 2)) for _ in range(places)]


def evaluate(directory, ctx):
    shape_file = os.path.join(directory, "shape.txt")
    places = placements(ctx.batch)
    score, details = 0.0, {"kick": 0, "fell_after": 0, "fell_before": 0, "ball": 0}
    for i, (x, y, heading, tx, ty) in enumerate(places):
        run_dir = os.path.join(directory, "t%d" % i)
        cmd = "%s -r 4 -b %s %s %s --skill sprint-rot %s %s --walk-after %s %s --seconds 22 --sprint-kick-shape %s" % (
            ctx.program("runner"), x, y, heading, tx, ty, tx + 3, ty, shape_file)
        result = ctx.run_trial([cmd], 20, run_dir=run_dir, at=[(0.5, "(playMode PlayOn)")])
        p = result["players"][0]
        fell = bool(p.get("fall_times"))
        try:
            with open(os.path.join(run_dir, "player0.err")) as f:
                started = STARTED in f.read()
        except OSError:
            started = False
        if not started:  # the sprint-turn fell or never came to the ball: the candidate did not run
            details["fell_before"] += fell
            continue
        details["kick"] += 1
        if fell:
            details["fell_after"] += 1
            score -= 1
        if (result.get("ball") or {}).get("displacement_xy", 0) > 0.5:
            details["ball"] += 1
            score += 0.2
    return score / len(places), details
