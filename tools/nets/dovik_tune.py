"""Tuning problem (tools/tune/tune.py) for type 4's kick out of the walk, the table of
tools/nets/dovik_kick.csv: the behaviour runner's `--kick dovik` walks up to a ball the trainer placed
and kicks as the field player does (again and again until the ball has gone a metre, then 2 s of ball
play), playing the candidate table (`--dovik-table`). Trials: TRIALS starts of tools/nets/dovik_measure.py
drawn with seed SEED (not the measuring seed 1), fresh for every batch of the search (a CMA-ES
generation: batch b plays starts b * TRIALS ... b * TRIALS + TRIALS - 1), the same for every candidate of
a batch. Score per trial: UP when the robot stayed up (the most the ball can add, twice over), plus how far
the ball went toward the target (at most 2 m), less 0.3 per metre it went off the line; the mean.

    taskset -c 0-6 /usr/bin/python3 tools/tune/tune.py tools/nets/dovik_tune.py --evals 168 --jobs 3 \
        --popsize 12 --seed 22 --netns NAME --workdir DIR
then check the search's centre (DIR/center/dovik_kick.csv) and best with tools/nets/dovik_measure.py
against the committed table on fresh trials (a batch's dozen trials say little), copy the chosen table over
tools/nets/dovik_kick.csv and run tools/nets/make_dovik_kick.py.

The table: while the right hip pitch less the right knee is more than SWITCH degrees, the right leg is
taken to be lifted in its swing and kicks: early it is pulled toward the strike pose (gain STRIKE_GAIN per
degree), late toward a landing pose in front (LAND_GAIN); the left hip leans back (LEAN early, the stance's
hip late) while its knee and ankle hold early and go to the stance late. Otherwise the kick plays one step
of the walk instead (poses read from the walk in runner logs, STEP_GAIN), so that a later start finds the
right leg swinging. While kicking, the right hip roll is held at 0 (ROLL_GAIN) and turned by STEER degrees for
every centimetre the ball lies right of STEER_FROM metres (a ball line), so that the foot meets a ball lying
off its line.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dovik_measure  # noqa: E402

NAME = "dovik"
TRIALS = 10
SEED = 2
UP = 4.0
ROLL_GAIN = 0.08  # the kicking leg's hip roll held, so that a ball line can turn it
PARAMS = [
    {"name": "strike_hip", "start": 60, "step": 5, "low": 30, "high": 100},
    {"name": "strike_knee", "start": -20, "step": 6, "low": -90, "high": 0},
    {"name": "strike_ankle", "start": 10, "step": 5, "low": -40, "high": 50},
    {"name": "land_hip", "start": 55, "step": 5, "low": 10, "high": 80},
    {"name": "land_knee", "start": -25, "step": 6, "low": -90, "high": 0},
    {"name": "land_ankle", "start": -10, "step": 5, "low": -40, "high": 50},
    {"name": "lean_hip", "start": 10, "step": 4, "low": 0, "high": 40},
    {"name": "stand_hip", "start": 15, "step": 4, "low": 0, "high": 50},
    {"name": "stand_knee", "start": -56, "step": 5, "low": -90, "high": -20},
    {"name": "stand_ankle", "start": 33, "step": 4, "low": 0, "high": 60},
    {"name": "strike_gain", "start": 0.08, "step": 0.012, "low": 0.02, "high": 0.2},
    {"name": "land_gain", "start": 0.08, "step": 0.012, "low": 0.02, "high": 0.2},
    {"name": "step_gain", "start": 0.05, "step": 0.008, "low": 0.01, "high": 0.15},
    {"name": "switch", "start": 108, "step": 3, "low": 90, "high": 125},
    {"name": "steer", "start": -4, "step": 1, "low": -10, "high": 2},
    {"name": "steer_from", "start": 0.05, "step": 0.01, "low": -0.05, "high": 0.15},
]
NAMES = ["lleg1", "rleg1", "lleg2", "rleg2", "lleg3", "rleg3", "lleg4", "rleg4", "lleg5", "rleg5", "lleg6", "rleg6",
         "larm1", "rarm1", "larm2", "rarm2", "larm3", "rarm3", "larm4", "rarm4", "ltoe", "rtoe"]
# one step of the walk, from the left leg swinging to the right leg swinging: (hip, knee, ankle) pitch
# targets of the left and right legs, early and late
STEP = {"left": ((28, -57, 32), (15, -56, 43)), "right": ((37, -82, 46), (45, -74, 32))}
# both shoulders pulled back to their stop in both blocks: fewer forward falls in and after the kick
ARMS_BACK = (0, 0, -120, 0.08, -120, 0.08)
HEADER = ("# Type 4's kick out of the walk (Dovik), played by tools/nets/make_dovik_kick.py's network.\n"
          "# joint,name,early,late,early_target,early_gain,late_target,late_gain: speeds as fractions of the\n"
          "# joint speed limit (6.14 rad/s), early = steps 0-2, late = steps 3-6; gains per degree toward the\n"
          "# target angle. First block: the right leg is lifted high (right hip less right knee past the switch\n"
          "# angle) and kicks, then lands in front, its hip roll following the ball; second block: one step of\n"
          "# the walk; both pull the arms back. Written by\n"
          "# tools/nets/dovik_tune.py.\n")


def blocks(p):
    """Rows {joint: (early, late, early_target, early_gain, late_target, late_gain)} of the two blocks."""
    r = lambda v: round(v, 3) + 0.0
    ge, gl, gs = r(p["strike_gain"]), r(p["land_gain"]), r(p["step_gain"])
    kick = {j: (0, 0, 0, 0, 0, 0) for j in range(2, 24)}
    for k, j in enumerate((7, 9, 11)):  # right hip, knee, ankle pitch
        kick[j] = (0, 0, r(p[("strike_hip", "strike_knee", "strike_ankle")[k]]), ge,
                   r(p[("land_hip", "land_knee", "land_ankle")[k]]), gl)
    for k, j in enumerate((6, 8, 10)):  # left: the hip leans back early, knee and ankle hold; the stance late
        kick[j] = (0, 0, r(p["lean_hip"]) if j == 6 else 0, ge if j == 6 else 0,
                   r(p[("stand_hip", "stand_knee", "stand_ankle")[k]]), gl)
    kick[5] = (0, 0, 0, ROLL_GAIN, 0, ROLL_GAIN)  # right hip roll
    kick[14] = kick[15] = ARMS_BACK
    step = {j: (0, 0, 0, 0, 0, 0) for j in range(2, 24)}
    for side, first in (("left", 6), ("right", 7)):
        early, late = STEP[side]
        for k in range(3):
            step[first + 2 * k] = (0, 0, early[k], gs, late[k], gs)
    step[14] = step[15] = ARMS_BACK
    return kick, step


def write(params, directory):
    kick, step = blocks(params)
    with open(os.path.join(directory, "dovik_kick.csv"), "w") as f:
        f.write(HEADER)
        for rows in (kick, step):
            if rows is step:
                steer = round(params["steer"], 3) + 0.0
                f.write("ball,5,%g,%g,%g\n" % (steer, steer, round(params["steer_from"], 4)))
                f.write("switch,7,9,%g\n" % round(params["switch"], 2))
            for j in sorted(rows):
                f.write("%d,%s,%s\n" % (j, NAMES[j - 2], ",".join("%g" % v for v in rows[j])))


def trials(batch):
    """The starts (dovik_measure's trial numbers under SEED) of a batch: fresh for every batch."""
    return range(batch * TRIALS, (batch + 1) * TRIALS)


def evaluate(directory, ctx):
    scores, details = [], []
    table = os.path.join(directory, "dovik_kick.csv")
    for k in trials(ctx.batch):
        (bx, by), _, (tx, ty) = dovik_measure.start(SEED, k)
        runner = dovik_measure.runner_command(ctx.program("runner"), SEED, k, table)
        res = ctx.run_trial([runner], dovik_measure.SECONDS, run_dir=os.path.join(directory, "trial%d" % k),
                            **dovik_measure.trial_options(SEED, k))
        p = res["players"][0]
        if not p["connected"]:
            raise RuntimeError("runner did not connect: %s" % res["errors"])
        fx, fy = res["ball"]["final_pos"][:2]
        ux, uy = tx - bx, ty - by
        n = math.hypot(ux, uy)
        along = ((fx - bx) * ux + (fy - by) * uy) / n
        off = abs(((fx - bx) * uy - (fy - by) * ux) / n)
        scores.append((0.0 if p["falls"] else UP) + min(along, 2.0) - 0.3 * off)
        details.append({"k": k, "along": round(along, 2), "off": round(off, 2), "falls": p["falls"]})
    return sum(scores) / len(scores), {"trials": details}
