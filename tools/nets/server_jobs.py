#!/usr/bin/env python3
"""Job lists for server_trials.py.

  server_jobs.py teach sprint|run TYPE COUNT SEED OUTDIR   teacher rollouts of the main walk
  server_jobs.py teachhold sprint|run TYPE COUNT SEED OUTDIR [SPEED [LEAD GAIN [PERIOD [RAMP [FROM]]]]]   the walk held
      per network step
  server_jobs.py dagger sprint|run TYPE COUNT SEED OUTDIR NETS BETA [hold [SPEED [LEAD GAIN [PERIOD [RAMP [FROM]]]]]]
      [behind]   the clone with the walk beside it; behind: targets 90-180 degrees off the start heading
  server_jobs.py game sprint|run TYPE COUNT SEED OUTDIR NETS BETA [hold [SPEED [RAMP FROM]]] [ball]   the clone with
      the walk beside it, started as a game starts it: game-like starts, long runs, moving targets; RAMP, FROM: the
      walk's forward command rises from FROM to SPEED over the first RAMP seconds of the skill's run; ball: from a
      stand with the ball on the way, as the ball push starts the sprint
  server_jobs.py start run TYPE COUNT SEED OUTDIR NETS BETA [hold [SPEED [SLOW]]]   the clone with the walk beside
      it, started as game positioning hands the run over: out of a walk heading straight on, the point 3-6 m away
      45-180 degrees off, moving on in half of those; every fourth episode the usual 10 m start instead; SLOW: the
      walk's forward command falls from full at SLOW degrees off the point to none at 90 (server_rollout --slow-off)
  server_jobs.py eval walk|sprint|run TYPE RUNS [--nets DIR] [--stop]   runs to a 10 m target
  server_jobs.py rot COUNT SEED OUTDIR NETS BETA [SPEED [NOISES [steer]]]   type-4 sprint-turn, the walk beside it
  server_jobs.py stops sprint|run TYPE COUNT SEED NETS[,NETS...] [OUTDIR] [walk]   stops from full speed, network
      sets interleaved; OUTDIR: records with the held walk beside the clone (DAgger labels, it never takes over);
      walk: the finished stop hands over to the walk on the spot (as the player's path control does)
  server_jobs.py teachstops sprint|run TYPE COUNT SEED OUTDIR   the held walk's own stops, as the stop measurement
      has them (records: OUTDIR/SKILLTYPE-SEED-k.f32)
  server_jobs.py noisystops sprint|run TYPE COUNT SEED NETS OUTDIR SIGMA [walk]   the stops of `stops` (the same
      draws for a seed) with noise SIGMA on the stop network's outputs, held per network step and seeded by the job
      (server_rollout --stop-noise); records OUTDIR/nSKILLTYPE-SEED-k.f32 with the outputs sent, stop traces beside

Teacher episode k (random.Random(SEED)): target 10 m away at a bearing uniform in
[-90, 90] degrees, joint speed noise 0 (half of the episodes), 0.15 or 0.3 held per
network step, a stop on arrival (even k) or after 2-10 s (odd k). DAgger episodes: the
clone in NETS runs, the walk beside it takes a share BETA of the network steps, the same
targets and stops. Evaluation: RUNS
runs at each of the bearings 0, 45 and 90 degrees.
"""
import math
import random
import sys


def teach(skill, rtype, count, seed, outdir, extra=(), noises=(0, 0, 0.15, 0.3)):
    rng = random.Random(seed)
    for k in range(count):
        b = rng.uniform(-90, 90)
        n = rng.choice(list(noises))
        stop = "--stop" if k % 2 == 0 else "--stop-after %.2f" % rng.uniform(2, 10)
        print("teach-%s%d-%d --walk --teach %s --type %d --bearing %.1f --noise %g --seed %d %s --out %s/%s%d-%d.f32%s"
              % (skill, rtype, k, skill, rtype, b, n, seed * 1000 + k, stop, outdir, skill, rtype, k,
                 "".join(" " + e for e in extra)))


# The walk as the skills can play it: its command held for each network step, at a speed
# and turn rate at which the held walk keeps its feet on the server (forward 0.45: no fall
# in 18 of 18 runs to 10 m over types 0, 2, 4; 0.55 fell in 6 of 18).
# LEAD, GAIN: the held command from the walk's joint targets LEAD cycles ahead, scaled by GAIN
# (server_rollout --hold-lead, --hold-gain); PERIOD: the walk's step period (--period; 0.12 s holds
# two network steps per step, always at the same phase). Given only when set, so the older lists stay
# as they are.
# RAMP: the forward command rises from FROM (0.45 when not given) to SPEED over RAMP seconds of the walk (--ramp,
# --ramp-from).
def hold(speed=0.45, lead=None, gain=None, period=None, ramp=None, ramp_from=None):
    extra = () if lead is None else ("--hold-lead", "%g" % lead, "--hold-gain", "%g" % gain)
    if period is not None:
        extra += ("--period", "%g" % period)
    if ramp is not None:
        extra += ("--ramp", "%g" % ramp)
    if ramp_from is not None:
        extra += ("--ramp-from", "%g" % ramp_from)
    return ("--hold", "--speed", "%g" % speed, "--turn-gain", "1.5", "--max-turn", "25") + extra


HOLD = hold(0.55)


def dagger(skill, rtype, count, seed, outdir, nets, beta, held=None, behind=False, *hold_extra):
    rng = random.Random(seed)
    for k in range(count):
        b = rng.uniform(-90, 90)
        if behind:
            # A target turned away, as a game's run starts with one: 90-180 degrees to either side.
            b = math.copysign(90 + abs(b), b)
        stop = "--stop" if k % 2 == 0 else "--stop-after %.2f" % rng.uniform(2, 10)
        print("dagger-%s%d-%d --%s --dagger %g --type %d --bearing %.1f --seed %d %s --nets %s --out %s/d%s%d-%d-%d.f32 %s"
              % (skill, rtype, k, skill, beta, rtype, b, seed * 1000 + k, stop, nets, outdir, skill, rtype, seed, k,
                 " ".join(hold(held, *hold_extra)) if held else ""))


# As a game asks for the skills: episode k (random.Random(SEED)) starts from the player's walk toward the
# target after 1-3 s (two of three episodes; the others from a stand), the target 8-20 m away (beyond 12 m
# within 30 degrees of the heading, so that it stays on the pitch; else -90..90), moving sideways at
# 0.1-0.3 m/s in one of three (a ball on the move), a stop on arrival (even k) or after 4-16 s (odd k).
def game(skill, rtype, count, seed, outdir, nets, beta, held=None, ramp=None, ramp_from=None, ball=False):
    rng = random.Random(seed)
    for k in range(count):
        d = rng.uniform(8, 20)
        b = rng.uniform(-30, 30) if d > 12 else rng.uniform(-90, 90)
        walk = rng.uniform(1, 3) if k % 3 != 2 else 0
        drift = rng.choice((-1, 1)) * rng.uniform(0.1, 0.3) if k % 3 == 1 else 0
        place = ""
        if ball:
            # The ball push starts the sprint standing, facing the target, the ball 2.5-5 m ahead on its way
            # (server_rollout's start: x -11, y -4 / 0 / 4 by the bearing's side; the server's y is the player's -y).
            walk, drift, b = 0, 0, rng.uniform(-30, 30)
            at = rng.uniform(2.5, 5)
            y0 = -4.0 if b > 1 else (4.0 if b < -1 else 0.0)
            place = " --ball %.2f,%.2f" % (-11 + at * math.cos(math.radians(b)), -(y0 + at * math.sin(math.radians(b))))
        stop = "--stop" if k % 2 == 0 else "--stop-after %.2f" % rng.uniform(4, 16)
        print("game-%s%d-%d --%s --dagger %g --type %d --bearing %.1f --distance %.1f --seconds 45 --walk-first %.2f "
              "--drift %.2f --seed %d %s --nets %s --out %s/g%s%d-%d-%d.f32 %s%s"
              % (skill, rtype, k, skill, beta, rtype, b, d, walk, drift, seed * 1000 + k, stop, nets, outdir, skill,
                 rtype, seed, k, " ".join(hold(held, None, None, None, ramp, ramp_from)) if held else "", place))


# As game positioning hands over to the run (traced games: the run starts once the point is 3.1 m away, out of
# a walk heading elsewhere, the point anywhere around, and it moves on): episode k (random.Random(SEED)) walks
# straight on for 0.5-2 s (server_rollout --walk-ahead), then the run toward a point 3-6 m away 45-180 degrees
# to either side, moving sideways at 0.1-0.4 m/s in every other such episode; a stop on arrival (even k) or after
# 4-12 s (odd k). Every fourth episode (k % 4 == 3) is the usual start instead (10 m at -90..90 degrees, from a
# stand or after 2 s of the walk toward it), so that a network retrained on these records still sees that one.
def start(skill, rtype, count, seed, outdir, nets, beta, held=None, slow=None):
    rng = random.Random(seed)
    for k in range(count):
        b = rng.uniform(-90, 90)
        stop = "--stop" if k % 2 == 0 else "--stop-after %.2f" % rng.uniform(4, 12)
        if k % 4 == 3:
            d, walk, ahead, drift = 10.0, rng.choice((0, 2)), False, 0.0
        else:
            b = math.copysign(45 + abs(b) * 1.5, b)
            d = rng.uniform(3, 6)
            walk, ahead = rng.uniform(0.5, 2), True
            drift = rng.choice((-1, 1)) * rng.uniform(0.1, 0.4) if rng.random() < 0.5 else 0.0
        print("start-%s%d-%d --%s --dagger %g --type %d --bearing %.1f --distance %.1f --walk-first %.2f%s "
              "--drift %.2f --seed %d %s --nets %s --out %s/g%s%d-%d-%d.f32 %s"
              % (skill, rtype, k, skill, beta, rtype, b, d, walk, " --walk-ahead" if ahead else "", drift,
                 seed * 1000 + k, stop, nets, outdir, skill, rtype, seed, k, " ".join(hold(held)) if held else "")
              + ("" if slow is None else " --slow-off %g" % slow))


# The sprint-turn runs a network every cycle, so its teacher is the unheld walk at full speed.
# Episode k: every fourth the gait alone (held in the skill's gait phase) straight ahead, the
# others a target at a bearing uniform in [-90, 90] degrees. NETS "-": the compiled-in networks;
# BETA 1: the walk takes every cycle (the teacher's own rollout), below 1: DAgger. NOISES: a
# comma-separated list of perturbation amplitudes, one drawn per episode (server_rollout --noise).
# steer: the walk turns by the sprint network's own target input (--turn-from-input, 6 per degree).
def rot(count, seed, outdir, nets, beta, speed=0.7, noises="0", steer=""):
    rng = random.Random(seed)
    levels = [float(v) for v in noises.split(",")]
    for k in range(count):
        b = rng.uniform(-90, 90)
        gait = k % 4 == 3
        noise = rng.choice(levels) if len(levels) > 1 else levels[0]
        print("rot4-%d-%d --sprint-rot%s --dagger %g --type 4 --bearing %.1f --speed %g --seconds 20 --seed %d%s%s "
              "--out %s/rot4-%d-%d.f32" % (seed, k, " --gait-only" if gait else "", beta, 0.0 if gait else b, speed,
                                            seed * 1000 + k, (" --noise %g" % noise if noise > 0 else "") + (
                                                " --turn-from-input --turn-gain 6" if steer == "steer" else ""),
                                            "" if nets == "-" else " --nets " + nets, outdir, seed, k))


def evaluate(mode, rtype, runs, extra):
    for b in (0, 45, 90):
        for k in range(runs):
            print("%s%d-%d-%d --%s --type %d --bearing %d --seed %d %s" % (mode, rtype, b, k, mode, rtype, b, k + 1,
                                                                       " ".join(extra)))


# Stop k of SEED: the target's bearing (0, +-20 or +-45 degrees) and the seconds into the run (4-6, full speed) at
# which it stops; every kind of stop job draws the same stops for a seed.
def stop_draws(count, seed):
    rng = random.Random(seed)
    for k in range(count):
        yield k, rng.choice((0, 20, -20, 45, -45)), rng.uniform(4, 6)


# The clone alone toward the target, stopped as drawn, the same stop for every network set ("-": the build's own
# files).
def stops(skill, rtype, count, seed, nets, outdir=None, walk=False):
    nets = nets.split(",")
    for k, b, after in stop_draws(count, seed):
        for i, n in enumerate(nets):
            rec = ""
            if outdir:
                rec = " --dagger 0 %s --out %s/d%s%d-%d-%d%s.f32" % (
                    " ".join(hold(0.45)), outdir, skill, rtype, seed, k, "" if len(nets) == 1 else "-%d" % i)
            print("stop%d-%s%d-%d --%s --type %d --bearing %d --seed %d --stop-after %.2f%s%s%s" % (
                i, skill, rtype, k, skill, rtype, b, seed * 1000 + k, after, "" if n == "-" else " --nets " + n, rec,
                " --after-stop walk" if walk else ""))


# The held walk (forward 0.45) stopped as the stop measurement stops the clone: 4-6 s into the walk toward a
# target at 0, +-20 or +-45 degrees; its steps on the spot in its own states label the stop networks.
def teachstops(skill, rtype, count, seed, outdir):
    for k, b, after in stop_draws(count, seed):
        print("tstop-%s%d-%d --walk --teach %s --type %d --bearing %d --seed %d --stop-after %.2f %s --out %s/%s%d-%d-%d.f32"
              % (skill, rtype, k, skill, rtype, b, seed * 1000 + k, after, " ".join(hold(0.45)), outdir, skill, rtype,
                 seed, k))


# The stops of stops() run with noise on the stop network's outputs, recorded with what was sent and traced, so
# that the stops that went best can be imitated (server_labels.py --sent).
def noisystops(skill, rtype, count, seed, nets, outdir, sigma, walk=False):
    if not sigma > 0 or not sigma <= 1:
        sys.exit("server_jobs: noisystops needs SIGMA in (0, 1]")
    for k, b, after in stop_draws(count, seed):
        path = "%s/n%s%d-%d-%d" % (outdir, skill, rtype, seed, k)
        print("nstop-%s%d-%d --%s --type %d --bearing %d --seed %d --stop-after %.2f --nets %s --stop-noise %g "
              "--out %s.f32 --stop-trace %s.trace%s" % (skill, rtype, k, skill, rtype, b, seed * 1000 + k, after, nets,
                                                        sigma, path, path, " --after-stop walk" if walk else ""))


def main(argv):
    if len(argv) >= 6 and argv[0] == "teach":
        teach(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5])
    elif len(argv) >= 6 and argv[0] == "teachhold":
        teach(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5],
              hold(*[float(v) for v in argv[6:12]]) if len(argv) > 6 else HOLD, (0, 0, 0.1))
    elif len(argv) >= 8 and argv[0] == "dagger":
        behind = "behind" in argv[8:]
        argv = [x for x in argv if x != "behind"]
        held = None
        extra = []
        if argv[8:9] == ["hold"]:
            held = float(argv[9]) if len(argv) > 9 else 0.55
            extra = [float(v) for v in argv[10:15]]
        dagger(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5], argv[6], float(argv[7]), held, behind,
               *extra)
    elif len(argv) >= 8 and argv[0] == "game":
        ball = "ball" in argv[8:]
        argv = [x for x in argv if x != "ball"]
        held = (float(argv[9]) if len(argv) > 9 else 0.45) if argv[8:9] == ["hold"] else None
        ramp = [float(v) for v in argv[10:12]] if held and len(argv) > 11 else [None, None]
        game(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5], argv[6], float(argv[7]), held, *ramp,
             ball=ball)
    elif len(argv) >= 8 and argv[0] == "start":
        held = (float(argv[9]) if len(argv) > 9 else 0.45) if argv[8:9] == ["hold"] else None
        slow = float(argv[10]) if held and len(argv) > 10 else None
        start(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5], argv[6], float(argv[7]), held, slow)
    elif len(argv) >= 6 and argv[0] == "rot":
        rot(int(argv[1]), int(argv[2]), argv[3], argv[4], float(argv[5]), *([float(argv[6])] if argv[6:] else []),
            *argv[7:9])
    elif len(argv) >= 6 and argv[0] == "stops":
        walk = "walk" in argv[6:]
        argv = [x for x in argv if x != "walk"]
        stops(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5], *argv[6:7], walk=walk)
    elif len(argv) >= 8 and argv[0] == "noisystops":
        walk = "walk" in argv[8:]
        try:
            sigma = float(argv[7])
        except ValueError:
            sys.exit("server_jobs: noisystops needs SIGMA in (0, 1]")
        noisystops(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5], argv[6], sigma, walk)
    elif len(argv) >= 6 and argv[0] == "teachstops":
        teachstops(argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5])
    elif len(argv) >= 4 and argv[0] == "eval":
        evaluate(argv[1], int(argv[2]), int(argv[3]), argv[4:])
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
