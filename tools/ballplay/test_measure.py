"""measure.py's reading of the server's self-collision lines, without a server: the lines of one overlap make
one collision, and a fall counts as following it only for the same robot and within the window after it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


def lines(t0, t1, team, unum, a, b):
    n = int(round((t1 - t0) / 0.02)) + 1
    return [(round(t0 + 0.02 * i, 4), team, unum, a, b) for i in range(n)]


def main():
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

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
