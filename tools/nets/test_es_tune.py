#!/usr/bin/env python3
"""The evolution strategy's pure parts: the antithetic, rank-shaped step climbs a toy function and ignores the
fitness's scale; a network file survives the trip through the scaled coordinates; a run's fitness puts every fall
below every upright run; the torso's sway read from the runner's log."""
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


def climb(dim, iterations, transform, seed=3):
    """Distance to the optimum of -|z - t|^2 (seen through `transform`) after `iterations` ES steps with Adam."""
    target = np.linspace(-1, 1, dim)
    z, opt, sigma = np.zeros(dim), es_tune.Adam(dim, 0.05), 0.1
    for it in range(iterations):
        eps, _ = es_tune.draws(seed, it, 8, dim, [0], [0.0])
        f = lambda zz: transform(-np.sum((zz - target) ** 2))
        g = es_tune.es_gradient(eps, np.array([f(z + sigma * e) for e in eps]),
                                np.array([f(z - sigma * e) for e in eps]), sigma)
        z = z + opt.step(g)
    return np.linalg.norm(z - target), np.linalg.norm(target)


def main():
    failures = []
    for f, want in (([3.0, 1.0, 2.0], [0.5, -0.5, 0.0]),
                    ([1.0, 1.0, 5.0, 0.0], [0.0, 0.0, 0.5, -0.5]),
                    ([7.0], [0.0])):
        got = es_tune.centered_ranks(f)
        if not np.allclose(got, want):
            failures.append("centered_ranks(%s) = %s, want %s" % (f, got.tolist(), want))

    # Toy climb: most of the way to the optimum in 150 steps, and the same steps whatever monotone map of the
    # fitness the ranks see (a fall penalty or a speed scale must not change the direction, only the order).
    for name, transform in (("plain", lambda v: v), ("cubed", lambda v: v ** 3), ("exp", np.exp)):
        left, start = climb(12, 150, transform)
        if not left < 0.2 * start:
            failures.append("toy climb (%s): %.3f left of %.3f" % (name, left, start))
    eps, _ = es_tune.draws(1, 0, 5, 4, [0], [0.0])
    fp, fm = np.array([1.0, 5.0, 2.0, 9.0, 0.5]), np.array([2.0, 3.0, 7.0, 0.1, 4.0])
    g1, g2 = es_tune.es_gradient(eps, fp, fm, 0.1), es_tune.es_gradient(eps, 10 * fp - 3, 10 * fm - 3, 0.1)
    if not np.allclose(g1, g2):
        failures.append("es_gradient depends on the fitness's scale")
    # A pair with equal fitness adds nothing; swapping a pair's members turns its share round.
    if not np.allclose(es_tune.es_gradient(eps[:1], np.array([2.0]), np.array([2.0]), 0.1), 0):
        failures.append("es_gradient: a tied pair moved the weights")

    # Pair A: two upright runs, 0.7 and 0.5 m/s; pair B: upright 0.6 against a fall. The ranks alone give both
    # pairs the same share; a fall weight makes the pair with the fall count more.
    eye, fp, fm = np.eye(2), np.array([0.7, 0.6]), np.array([0.5, -1.4])
    for weight, b_over_a in ((0.0, 1.0), (1.0, 2.5)):
        g = es_tune.es_gradient(eye, fp, fm, 0.1, np.array([0, 0]), np.array([0, 1]), weight)
        if not (g[0] > 0 and abs(g[1] / g[0] - b_over_a) < 1e-9):
            failures.append("es_gradient, fall weight %g: step %s" % (weight, g))

    # Draws: the same (seed, iteration) gives the same noise and starts (resume), another iteration other noise.
    a, sa = es_tune.draws(7, 4, 3, 10, [0, 45, 90], [0.0, 2.0])
    b, sb = es_tune.draws(7, 4, 3, 10, [0, 45, 90], [0.0, 2.0])
    c, _ = es_tune.draws(7, 5, 3, 10, [0, 45, 90], [0.0, 2.0])
    if not (np.array_equal(a, b) and sa == sb) or np.allclose(a, c):
        failures.append("draws: not reproducible per (seed, iteration)")
    if any(s[0] not in (0, 45, 90) or s[1] not in (0.0, 2.0) or not 0 <= s[2] < es_tune.START_POINTS for s in sa):
        failures.append("draws: starts %s" % sa)

    # Game-like starts: without a share the draws are the earlier ones; with one, the chosen pairs keep their noise
    # and start point and take a game bearing after the walk straight on; the runner gets the walk-ahead and the
    # short point for those alone.
    e0, s0 = es_tune.draws(7, 4, 40, 10, [0, 45, 90], [0.0, 2.0])
    for share, want in ((0.0, (0, 0)), (1.0, (40, 40)), (0.5, (5, 35))):
        e1, s1 = es_tune.draws(7, 4, 40, 10, [0, 45, 90], [0.0, 2.0], share, [45, 90, 135, 180])
        games = [s for s in s1 if s[3]]
        if not np.array_equal(e0, e1) or [s[2] for s in s1] != [s[2] for s in s0]:
            failures.append("draws, game share %g: the noise or start points moved" % share)
        if not want[0] <= len(games) <= want[1]:
            failures.append("draws, game share %g: %d game-like pairs of 40" % (share, len(games)))
        if any(s[0] not in (45, 90, 135, 180) or s[1] != es_tune.GAME_WALK for s in games):
            failures.append("draws, game share %g: game starts %s" % (share, games))
        if [s for s in s1 if not s[3]] != [s for s, g in zip(s0, s1) if not g[3]]:
            failures.append("draws, game share %g: the usual starts changed" % share)
    seen = []
    real_run_job = es_tune.skill_eval.run_job
    es_tune.skill_eval.run_job = lambda ns, slot, job: seen.append((ns.walk_first, getattr(ns, "walk_ahead", False),
                                                                     ns.distance)) or {}
    try:
        args = type("A", (), {})()
        args.parallel, args.type, args.skill, args.game_distance = 1, 4, "run", 4.0
        args.eval_args = es_tune.argparse.Namespace(walk_first=0.0, distance=10.0)
        r = es_tune.Runner(args, "x.bin")
        r._one("d", 90, 2.0, 3)
        r._one("d", 135, es_tune.GAME_WALK, 3, True)
    finally:
        es_tune.skill_eval.run_job = real_run_job
    if seen != [(2.0, False, 10.0), (es_tune.GAME_WALK, True, 4.0)]:
        failures.append("runner jobs of a usual and a game-like start: %s" % seen)

    # File round trip: z = 0 writes the start file's bytes; z moves only the chosen blocks, by their scale.
    rng = np.random.default_rng(2)
    n_in, n_out, h = 5, 3, 8
    sizes = netfile.block_sizes(n_in, n_out, h)
    blocks = [rng.normal(0, 0.1 * (i + 1), n).astype(np.float32).tolist() for i, n in enumerate(sizes)]
    blocks[1] = [abs(v) + 0.5 for v in blocks[1]]
    blocks[6] = [0.0] * n_out  # a constant block: its scale is the floor, not zero
    with tempfile.TemporaryDirectory() as tmp:
        src, out = os.path.join(tmp, "a.bin"), os.path.join(tmp, "b.bin")
        netfile.write(src, n_in, n_out, h, *blocks)
        net = es_tune.Network(src, ["w1", "b3", "w3"])
        if net.start.size != h * n_in + n_out + n_out * h:
            failures.append("Network: %d weights chosen" % net.start.size)
        net.write(out, np.zeros(net.start.size))
        if open(src, "rb").read() != open(out, "rb").read():
            failures.append("Network.write(z = 0) changed the file")
        z = np.ones(net.start.size)
        net.write(out, z)
        got = netfile.read(out)[3]
        for i, name in enumerate(["mean", "std", "b1", "w1", "b2", "w2", "b3", "w3"]):
            d = np.asarray(got[i]) - np.asarray(blocks[i])
            want = 0.0
            if name in ("w1", "w3"):
                want = np.std(np.asarray(blocks[i], np.float64))
            elif name == "b3":
                want = es_tune.SCALE_FLOOR
            if not np.allclose(d, want, atol=1e-6):
                failures.append("Network.write(z = 1): block %s moved by %s, want %g" % (name, d[:3], want))
        # Gains: output k's row of W3 times 1 + z[k]; the other blocks stay, and z = 0 is the start file again.
        rows = es_tune.Network(src, ["gains"])
        rows.write(out, np.zeros(n_out))
        if rows.start.size != n_out or open(src, "rb").read() != open(out, "rb").read():
            failures.append("Network gains: z = 0 changed the file")
        z = np.array([1.0, 0.0, -0.5])
        rows.write(out, z)
        got = netfile.read(out)[3]
        w3, w3_0 = np.reshape(got[7], (n_out, h)), np.reshape(blocks[7], (n_out, h))
        if not (np.allclose(w3, w3_0 * np.array([2.0, 1.0, 0.5])[:, None], atol=1e-6)
                and all(got[i] == netfile.read(src)[3][i] for i in range(7))):
            failures.append("Network gains: z = %s gave W3 rows times %s" % (z, (w3 / w3_0)[:, 0]))
        # Clock: only W1's column of input 0 moves, by the column's deviation.
        clock = es_tune.Network(src, ["clock"])
        clock.write(out, np.zeros(h))
        if clock.start.size != h or open(src, "rb").read() != open(out, "rb").read():
            failures.append("Network clock: z = 0 changed the file")
        clock.write(out, np.ones(h))
        got = netfile.read(out)[3]
        d = np.reshape(got[3], (h, n_in)) - np.reshape(blocks[3], (h, n_in))
        want = np.std(np.reshape(np.asarray(blocks[3], np.float64), (h, n_in))[:, 0])
        if not (np.allclose(d[:, 0], want, atol=1e-6) and np.allclose(d[:, 1:], 0.0)
                and all(got[i] == netfile.read(src)[3][i] for i in (0, 1, 2, 4, 5, 6, 7))):
            failures.append("Network clock: z = 1 moved W1 by %s, want column 0 by %g" % (d[:, :2], want))
        # A gains checkpoint keeps its offsets beside the file and apply_gains rebuilds its bytes from them; a
        # checkpoint of weight blocks writes none.
        z = np.array([0.1234567890123456, -0.25, 1.0 / 3.0])
        log = open(os.path.join(tmp, "log.jsonl"), "w")
        es_tune.checkpoint(tmp, rows, z, 4, log, lambda: None)
        bin5, gains5, again = (os.path.join(tmp, n) for n in ("iter-0005.bin", "iter-0005.gains", "again.bin"))
        rc = apply_gains.main([src, again, gains5]) if os.path.exists(gains5) else None
        if rc != 0 or open(bin5, "rb").read() != open(again, "rb").read():
            failures.append("gains checkpoint: apply_gains rc %s, not the checkpoint's bytes" % rc)
        es_tune.checkpoint(tmp, net, np.zeros(net.start.size), 9, log, lambda: None)
        log.close()
        if not os.path.exists(os.path.join(tmp, "iter-0010.bin")) or os.path.exists(os.path.join(tmp, "iter-0010.gains")):
            failures.append("weights checkpoint: no file, or a gains file beside it")
        # A candidate's data directory: the --use files under their names, the candidate as its name, winning over
        # a --use file of the same name.
        for uses, want in (({"S.bin": bin5}, {"S.bin": bin5, "T.bin": None}),
                           ({"S.bin": bin5, "T.bin": src}, {"S.bin": bin5, "T.bin": None})):
            d = tempfile.mkdtemp(dir=tmp)
            es_tune.candidate_data(os.path.join(d, "c"), uses, "T.bin", rows, z)
            nets = os.path.join(d, "c", "skills", "neuralEngine")
            cand = os.path.join(tmp, "cand.bin")
            rows.write(cand, z)
            got = sorted(os.listdir(nets))
            bad = [f for f, w in want.items()
                   if f not in got or open(os.path.join(nets, f), "rb").read() != open(w or cand, "rb").read()]
            if got != sorted(want) or bad:
                failures.append("candidate_data(uses %s): files %s, wrong bytes in %s" % (sorted(uses), got, bad))

    # Fitness: every fall below every upright run; runs that say nothing of the skill give None.
    cases = [
        ({"arrived": 1, "fell": 0, "speed": 0.7, "covered": 10}, 0.7),
        ({"arrived": 0, "fell": 0, "covered": 4.8}, 4.8 / es_tune.skill_eval.SKILL_SECONDS),
        ({"arrived": 0, "fell": 1, "fall_after": 4.0, "covered": 3.0}, 0.75 - 2),
        ({"arrived": 0, "fell": 1, "fall_after": 0.2, "covered": 0.5}, 0.5 - 2),
        ({"arrived": 0, "fell": 1, "covered": 2.0}, 2.0 / es_tune.skill_eval.SKILL_SECONDS - 2),
        ({"error": "timeout"}, None),
        ({"before_start": "fell"}, None),
    ]
    for res, want in cases:
        got = es_tune.fitness(res, 2.0)
        if (got is None) != (want is None) or (want is not None and abs(got - want) > 1e-9):
            failures.append("fitness(%s) = %s, want %s" % (res, got, want))
    # The sway weighs in only when asked for, and a run without a sway figure loses nothing.
    for res, weight, want in (({"arrived": 1, "fell": 0, "speed": 0.7, "wobble": 0.1}, 0.0, 0.7),
                              ({"arrived": 1, "fell": 0, "speed": 0.7, "wobble": 0.1}, 2.0, 0.5),
                              ({"arrived": 1, "fell": 0, "speed": 0.7}, 2.0, 0.7)):
        got = es_tune.fitness(res, 2.0, wobble_weight=weight)
        if abs(got - want) > 1e-9:
            failures.append("fitness(%s, wobble weight %g) = %s, want %s" % (res, weight, got, want))

    # Sway from runner log lines: only the running state's cycles before `until` count; a steady lean sways not
    # at all; broken lines are skipped; too few cycles give no figure.
    def line(run, fz, lz, state=2):
        return "t=%.2f run=%.2f phase=run behaviour=NeuralRun posture=0 fz=%s lz=%s state=%d g=0" % (
            90 + run, run, fz, lz, state)
    swing = [line(0.02 * i, 0.1 if i % 2 else -0.1, 0.0) for i in range(40)]
    lean = [line(0.02 * i, -0.15, 0.02) for i in range(40)]
    both = [line(0.02 * i, 0.1 if i % 2 else -0.1, 0.05 if i % 2 else -0.05) for i in range(40)]
    later = [line(0.8 + 0.02 * i, 0.9 if i % 2 else -0.9, 0.0) for i in range(40)]
    stop = [line(0.02 * i, 0.9 if i % 2 else -0.9, 0.0, state=3) for i in range(40)]
    broken = ["t=90.00 run=0.10 phase=run fz=nan lz=0 state=2", "t=90.1 run=x fz=0.5 lz=0 state=2",
              "t=90.2 run=0.2 state=2", "summary ran=skill why=fell"]
    for name, lines, until, want in (("swing", swing, 99.0, 0.1), ("lean", lean, 99.0, 0.0),
                                     ("both axes", both, 99.0, np.hypot(0.1, 0.05)),
                                     ("cut before a fall", swing + later, 0.8, 0.1),
                                     ("stop state", swing + stop, 99.0, 0.1), ("broken lines", swing + broken, 99.0, 0.1),
                                     ("too few", swing[:19], 99.0, None)):
        got = es_tune.skill_eval.wobble(lines, until)
        if (got is None) != (want is None) or (want is not None and abs(got - want) > 1e-9):
            failures.append("wobble (%s) = %s, want %s" % (name, got, want))

    # A pair with a trial that gave no fitness is left out of the step; the state saved after a step resumes the
    # same point and moments; a state of another size is refused.
    eps, _ = es_tune.draws(2, 0, 3, 4, [0], [0.0])
    fits = [1.0, None, 0.5, 0.0, 2.0, 0.5]
    opt, line = es_tune.Adam(4, 0.05), {}
    z = es_tune.step(np.zeros(4), opt, eps, fits, [0] * 6, 0.1, 0.0, line)
    want = es_tune.Adam(4, 0.05).step(es_tune.es_gradient(eps[[0, 2]], np.array([1.0, 0.5]), np.array([0.0, 0.5]), 0.1,
                                                            np.zeros(2), np.zeros(2), 0.0))
    if line.get("pairs") != 2 or not np.allclose(z, want):
        failures.append("step without pair 1: pairs %s, z %s, want %s" % (line.get("pairs"), z, want))
    with tempfile.TemporaryDirectory() as tmp:
        state = os.path.join(tmp, "state.npz")
        es_tune.save_state(state, z, opt, 6)
        again = es_tune.Adam(4, 0.05)
        z2, first = es_tune.resume(state, 4, again)
        if first != 7 or not np.allclose(z2, z) or not np.allclose(again.m, opt.m) or again.t != opt.t:
            failures.append("resume: first %d, z %s, t %d" % (first, z2, again.t))
        try:
            es_tune.resume(state, 5, es_tune.Adam(5, 0.05))
            failures.append("resume with another size was taken")
        except SystemExit:
            pass

    # Two builds' runners side by side keep apart in the results (both files are called "runner").
    labels = [es_tune.skill_eval.runner_label(p) for p in ("/w/base/build/runner", "/w/new/build/runner",
                                                           "/w/new/build-asan/runner")]
    if labels != ["base.build", "new.build", "new.build-asan"]:
        failures.append("runner labels %s" % labels)

    # A slot's trial that failed to run is tried once more, in a slot that is free again afterwards.
    slots, calls = es_tune.Slots(1), []
    res = slots.run(lambda slot: calls.append(slot) or ({"error": "no server"} if len(calls) == 1 else {"ok": 1}))
    res2 = slots.run(lambda slot: {"error": "again %d" % slot})
    if calls != [1, 1] or res != {"ok": 1} or res2 != {"error": "again 1"}:
        failures.append("slots: calls %s, results %s %s" % (calls, res, res2))
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
