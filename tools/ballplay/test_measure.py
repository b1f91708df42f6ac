"""measure.py without a server: its reading of the server's self-collision lines (the lines of one overlap make
one collision, and a fall counts as following it only for the same robot and within the window after it), and the
keeper trial's timing of shots laid at rest, guard points and the keeper's state when a shot comes."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


def lines(t0, t1, team, unum, a, b):
    n = int(round((t1 - t0) / 0.02)) + 1
    return [(round(t0 + 0.02 * i, 4), team, unum, a, b) for i in range(n)]


def keeper_cases(expect):
    # guard points: (ball, expected point); a ball's mirror gives the mirrored point
    for ball, want in [((0.0, 0.0), (-14.2, 0.0)),          # straight ahead: the circle's front
                       ((-10.0, 5.0), (-14.24, 0.76)),
                       ((-15.0, 8.0), (-14.8, 1.2)),         # on the goal line: met at y 3.1, clamped
                       ((-8.0, -4.6), (-14.23, -0.51)),      # a shot's start, 35 degrees off
                       ((-18.0, 0.5), (-18.0, 0.5))]:        # inside the circle: the ball itself, then clamped
        want = (max(want[0], -14.8), want[1])
        for m in (1, -1):
            got = measure.guard_point((ball[0], m * ball[1]))
            expect(abs(got[0] - want[0]) < 0.01 and abs(got[1] - m * want[1]) < 0.01,
                   "guard point for %s: %s, not %s" % ((ball[0], m * ball[1]), got, (want[0], m * want[1])))

    # the keeper's state when the shot (from (-8, 0): guard point (-14.2, 0)) comes at t = 10
    def keeper(x, y, up=1.0, z=0.35, step=0.0):
        # samples every 0.04 s up to the shot, the torso going step m a sample along y before it
        return [(10.0 - 0.04 * i, x, y - step * i, z, up, "PlayOn") for i in range(30, -1, -1)]
    for rows, want in [(keeper(-14.25, 0.05), "on_spot"),
                       (keeper(-14.25, 0.1, step=0.01), "on_spot"),     # stepping on its point
                       (keeper(-14.2, 0.0, up=0.3, z=0.15), "down"),     # lying on its point
                       (keeper(-14.3, 0.6, step=0.01), "moving"),        # walking back, 0.12 m in 0.5 s
                       (keeper(-13.0, 0.5, step=0.002), "off_spot"),     # standing (swaying) away from it
                       ([], None)]:
        got = measure.keeper_state(rows, 10.0, (-8.0, 0.0))[0]
        expect(got == want, "keeper state %s, not %s" % (got, want))

    # a ball laid at rest on its start and kicked from there: the kick is the first sample that moved
    place = (-7.0, 1.0)
    ball = [(0.04 * i, -14.0, 0.5, 0.04, None, "PlayOn") for i in range(25)]              # a kept ball
    ball += [(1.0 + 0.04 * i, -7.0, 1.0, 0.04, None, "PlayOn") for i in range(1, 200)]    # laid at 1.04
    ball += [(9.0 + 0.04 * i, -7.0 - 0.5 * i, 1.0, 0.04, None, "PlayOn") for i in range(1, 12)]
    got = measure.shot_starts(ball, [place, (-9.0, 0.0)], laid=True)
    expect(got == [9.04, None], "kicked at 9.04, the second never laid: %s" % got)
    expect(measure.shot_starts(ball[:150], [place], laid=True) == [None], "laid but not yet kicked: no shot")
    # a ball placed with its velocity, as without --ready, is laid and kicked in one sample: its start is the jump
    placed = ball[:25] + [(1.0 + 0.04 * i, -7.0 - 0.5 * (i - 1), 1.0, 0.04, None, "PlayOn") for i in range(1, 12)]
    expect(measure.shot_starts(placed, [place]) == [1.04], "placed moving: %s" % measure.shot_starts(placed, [place]))

    # the commands: without ready, each shot placed moving gap s after the last (the figures so far); with ready,
    # laid at rest ready s before it is kicked from the same spot, and the next laid READY_AFTER s after
    shots = measure.shot_list(3, 1)
    at, times, watch = measure.keeper_timeline(shots, 8.0, 0.0, 1)
    expect(times == [4.0, 12.0, 20.0] and watch == 7.4 and len(at) == 6 and at[0] == (3.5, "(playMode PlayOn)"),
           "shots every 8 s from 4 s: %s %s" % (times, at[:2]))
    at, times, watch = measure.keeper_timeline(shots, 8.0, 9.0, -1)
    laid = [(t, c) for t, c in at if "(vel 0 0 0)" in c]
    kicks = [(t, c) for t, c in at if "ball" in c and "(vel 0 0 0)" not in c]
    expect(len(laid) == 3 and len(kicks) == 3 and times == [t for t, _ in kicks], "one lay and one kick a shot")
    expect(all(abs(k[0] - l[0] - 9.0) < 1e-9 and k[1].split("(vel")[0] == l[1].split("(vel")[0]
               for l, k in zip(laid, kicks)), "each kicked 9 s after it was laid, from where it lay: %s" % at)
    expect(all(abs(l[0] - k[0] - measure.READY_AFTER) < 1e-9 for l, k in zip(laid[1:], kicks)),
           "the next laid %g s after a shot" % measure.READY_AFTER)
    expect(laid[0][1].startswith("(ball (pos %.3f " % -shots[0][0]), "the control's shots mirrored: %s" % laid[0][1])
    expect(watch < measure.READY_AFTER, "a shot is watched only until the next ball is laid")


def main():
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    keeper_cases(expect)

    found = (lines(39.36, 40.36, 1, 6, "rfoot", "lshank")      # one overlap held for 1 s: 51 lines
             + lines(39.40, 39.46, 1, 6, "rshank", "lshank")   # another pair of the same robot at once
             + lines(45.00, 45.04, 1, 6, "rfoot", "lshank")    # the same pair again later
             + lines(39.36, 39.38, 2, 6, "rfoot", "lshank")    # the other team's uniform 6
             + lines(71.16, 71.20, 2, 3, "rfoot", "lshank")
             + lines(80.00, 80.00, 1, 1, "rfoot", "lshank"))   # the keeper
    runs = measure.collision_runs(found)
    expect(len(runs) == 6, "six collisions, got %d: %s" % (len(runs), runs))
    expect((39.36, 1, 6, "rfoot-lshank") in runs and (45.0, 1, 6, "rfoot-lshank") in runs,
           "a pair's runs split by a gap: %s" % runs)

    players = [{"side": "Left", "unum": 6, "robot_type": 2, "fall_times": [39.84]},
               {"side": "Right", "unum": 6, "robot_type": 2, "fall_times": [39.0]},     # fell before it
               {"side": "Right", "unum": 3, "robot_type": 0, "fall_times": [73.3]},     # 2.1 s after
               {"side": "Left", "unum": 1, "robot_type": 0, "fall_times": [80.5]}]
    clock = [(round(0.04 * i - 0.04, 2), round(0.04 * i, 2)) for i in range(3001)]  # game time lags 0.04 s
    got = measure.field_collisions(found, players, clock)
    expect(len(got) == 5, "the keeper's is not a field player's: %s" % got)
    fell = {(c[1], c[2], c[4], c[0]): c[5] for c in got}
    expect(fell.get(("Left", 6, "rfoot-lshank", 39.4)) is True, "Left 6 fell 0.44 s after: %s" % got)
    expect(fell.get(("Left", 6, "rshank-lshank", 39.44)) is True, "the second pair too: %s" % got)
    expect(fell.get(("Left", 6, "rfoot-lshank", 45.04)) is False, "no fall after the later one: %s" % got)
    expect(fell.get(("Right", 6, "rfoot-lshank", 39.4)) is False, "a fall before does not follow: %s" % got)
    expect(fell.get(("Right", 3, "rfoot-lshank", 71.2)) is False, "2.1 s is outside the window: %s" % got)
    expect(measure.field_collisions(found, players, []) == [], "no trace clock, nothing placed")

    for f in failures:
        print("FAIL:", f)
    print("ok" if not failures else "%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
