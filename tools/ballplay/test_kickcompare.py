"""kickcompare.py without a server: its placements are the same for every build of one seed, its launch reading
ignores the trainer's placement and finds the kick's speed, a trial whose ball was not in place when the approach set
off is run again and left out, and its direction error keeps its sign across the half-turn."""
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kickcompare  # noqa: E402

failures = []


def expect(cond, text):
    if not cond:
        failures.append(text)


a, b = kickcompare.placements(30, 7), kickcompare.placements(30, 7)
expect(a == b and a != kickcompare.placements(30, 8), "placements not fixed by their seed")
expect(all(0.5 <= p[0] <= 0.9 and abs(p[1]) <= 0.15 and abs(p[2]) <= 20 for p in a), "placement out of its ranges")
expect(kickcompare.placements(10, 7) == a[:10], "fewer placements are not the first of more")
far = kickcompare.placements(30, 7, kickcompare.FAR)
expect(all(2.0 <= p[0] <= 4.0 and abs(p[1]) <= 1.0 and abs(p[2]) <= 45 for p in far)
       and max(abs(p[2]) for p in far) > 20, "far placements out of their ranges or no wider than the near ones")


def ball(kick_at, vx, vy, vz, placed_at=0.3):
    """A ball trace every 0.02 s: placed by the trainer at placed_at (a jump), at rest, kicked at kick_at."""
    rows, x, y, z = [], -4.0, 1.0, 0.042
    for i in range(400):
        t = round(0.02 * i, 2)
        if t == placed_at:
            x, y = -5.0, 0.0
        if t > kick_at:
            x, y, z = x + vx * 0.02, y + vy * 0.02, max(0.042, z + vz * 0.02)
            vz -= 9.81 * 0.02
        rows.append((t, x, y, z))
    return rows


for rows, want in [(ball(7.0, 5.0, 0.0, 1.5), (5.0, 1.5)),
                   (ball(7.0, 3.0, 4.0, 0.0), (5.0, 0.0)),     # sideways counts: the horizontal speed
                   (ball(99.0, 5.0, 0.0, 0.0), None),          # never kicked: the placement jump is no kick
                   (ball(7.0, 5.0, 0.0, 1.5, placed_at=2.0), (5.0, 1.5)),  # a late placement is no launch either
                   (ball(99.0, 5.0, 0.0, 0.0, placed_at=2.0), None)]:
    got = kickcompare.launch(rows)
    ok = got is None if want is None else (got is not None and abs(got[1] - want[0]) < 0.05
                                           and abs(got[2] - want[1]) < 0.3 and abs(got[0] - 7.0) < 0.05)
    expect(ok, "launch %s, not %s" % (got, want))

# A placement the server skipped leaves the ball on the centre spot: no kick, and out of the summary.
expect(kickcompare.ball_placed(ball(7.0, 5.0, 0.0, 1.5)) and not kickcompare.ball_placed(
    [(0.02 * i, 0.0, 0.0, 0.042) for i in range(400)]), "ball placement misread")
got = kickcompare.summary([{"up": True, "dist": 7.0, "dir": -10.0, "vh": 6.0, "vz": 2.0, "placed": True},
                           {"up": True, "dist": 5.0, "dir": 0.0, "vh": None, "vz": None, "placed": False}])
expect(got["n"] == 1 and got["unplaced"] == 1 and got["mean"] == 7.0, "unplaced trial counted: %s" % got)


def traced(placed_game, kickoff_t=0.0, seconds=18.0, pinned=False):
    """Trace rows (t, x, y, z, game time) every 0.02 s: before the kick-off (harness time kickoff_t) the game clock
    stands; the trainer's ball arrives at game time placed_game (None: never), or, pinned, lies at its place only
    before the kick-off, when the referee puts it back on the centre spot."""
    rows = []
    for i in range(int(seconds / 0.02)):
        t = round(0.02 * i, 2)
        g = max(0.0, round(t - kickoff_t, 2))
        there = t < kickoff_t if pinned else (placed_game is not None and t >= kickoff_t and g >= placed_game)
        rows.append((t, -5.0 if there else 0.0, 0.0, 0.042, g))
    return rows


# The ball must lie at its place when the approach sets off, one second into the game: a placement the server
# applied later sends the approach to the centre spot (the robot never kicks), however long it then lay there.
for rows, want, what in [(traced(0.02), True, "placed with the kick-off"),
                         (traced(0.02, kickoff_t=2.8), True, "kick-off and placement both late in harness time"),
                         (traced(0.9), True, "placed while the robot still looks"),
                         (traced(2.5), False, "placed after the approach set off"),
                         (traced(None, kickoff_t=1.5, pinned=True), False, "placed before the kick-off, pinned back"),
                         (traced(None), False, "never placed"),
                         (traced(0.02, seconds=0.5), False, "trace ends before the approach")]:
    expect(kickcompare.ball_placed(rows) == want, "ball placement (%s) read as %s" % (what, not want))

# A trial whose ball came late is run again; after three late runs it stays unplaced. The harness here is a stand-in
# that writes its result and trace, the ball arriving late in the runs listed in its schedule file.
FAKE = r"""
import json, os, sys
a = sys.argv
runs = a[0] + ".runs"
with open(runs) as fh:
    schedule = fh.read().split()
done = os.path.getsize(runs + ".n") if os.path.exists(runs + ".n") else 0
with open(runs + ".n", "a") as fh:
    fh.write(".")
late = schedule[done] == "late"
with open(a[a.index("--json") + 1], "w") as fh:
    json.dump({"players": [{"falls": 0}]}, fh)
with open(a[a.index("--trace") + 1], "w") as fh:
    fh.write("t,object,x,y,z,up_z,play_mode,game_time\n")
    for i in range(600):
        g = 0.02 * i
        # in place at 2.5 s (late, never kicked) or with the kick-off (kicked 6 m at 8 s)
        x = (-5.0 if g >= 2.5 else 0.0) if late else (-5.0 if g < 8 else 1.0)
        fh.write("%.2f,ball,%.4f,0,0.042,,PlayOn,%.2f\n" % (g, x, g))
"""
saved = kickcompare.TRIAL
with tempfile.TemporaryDirectory() as tmp:
    fake = os.path.join(tmp, "harness.py")
    with open(fake, "w") as fh:
        fh.write(FAKE)
    kickcompare.TRIAL = fake
    for schedule, tries, placed in [("late ok", 2, True), ("late late late", 3, False), ("ok", 1, True)]:
        with open(fake + ".runs", "w") as fh:
            fh.write(schedule)
        if os.path.exists(fake + ".runs.n"):
            os.remove(fake + ".runs.n")
        r = kickcompare.trial("runner", 2, (0.6, 0.0, 0.0), "ns", False)
        expect(r.get("tries") == tries and r["placed"] == placed and (r["dist"] > 5 if placed else r["dist"] == 0),
               "trial with ball runs '%s': %s" % (schedule, r))
kickcompare.TRIAL = saved
expect(kickcompare.summary([{"up": True, "dist": 6.0, "dir": 1.0, "vh": 6.0, "vz": 1.0, "placed": True, "tries": 2},
                            {"up": True, "dist": 0.0, "dir": None, "vh": None, "vz": None, "placed": False,
                             "tries": 3}]).get("reruns") == 3, "runs made again not counted")

for final, want in [((0.0, 0.0), 0.0), ((0.0, 5.0), 45.0), ((0.0, -5.0), -45.0), ((-10.0, 0.1), 178.85),
                    ((-10.0, -0.1), -178.85), ((-5.1, 0.1), None)]:
    got = kickcompare.direction_error(final)
    ok = got is None if want is None else (got is not None and abs(got - want) < 0.1)
    expect(ok, "direction error of a ball at %s: %s, not %s" % (final, got, want))

# Both builds get the same ending; a data directory goes only to the build that names it.
for spec, after, data, flag in [("build/runner", False, False, False), ("build/runner:base/data", True, True, True),
                                ("r:/x", False, True, False)]:
    words = kickcompare.runner_command(spec, 4, (0.7, 0.1, -5.0), 16, after).split()
    expect(("--data-dir" in words) == data and ("--play-on-after-kick" in words) == flag
           and words[0] == spec.split(":")[0] and words[words.index("-r") + 1] == "4",
           "runner command for %s (play on after: %s): %s" % (spec, after, " ".join(words)))

print("kickcompare: placements, launch and direction checked")
for text in failures:
    print("FAILED: %s" % text)
sys.exit(1 if failures else 0)
