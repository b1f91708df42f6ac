"""kickcompare.py without a server: its placements are the same for every build of one seed, its launch reading
ignores the trainer's placement and finds the kick's speed, and its direction error keeps its sign across the
half-turn."""
import math
import os
import sys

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
