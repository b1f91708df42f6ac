"""dive.py's ballless score, without a server: a torso far out and low soon scores above one that stays up or gets
there late, a dive to the right scores as its mirror to the left, and a trace that does not cover the dive is an
error rather than a score."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dive  # noqa: E402


def trace(start, out, low, side=1.0, y0=0.02):
    """Torso samples every 0.02 s from 0.5 s before start to 1.2 s after: upright at y0 until start, then out to
    `out` m and down to `low` m linearly over the first 0.6 s (out and low may be functions of the time instead)."""
    rows = []
    for i in range(-25, 61):
        t = i * 0.02
        f = min(1.0, max(0.0, t / 0.6))
        y = out(t) if callable(out) else f * out
        z = low(t) if callable(low) else 0.35 + f * (low - 0.35)
        rows.append((start + t, y0 + side * y, z))
    return rows


def main():
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    score = lambda rows: dive.reach_score(rows, 10.0)[0]
    fast = score(trace(10.0, 0.45, 0.12))
    cases = [  # (what, rows): each scores below the fast dive
        ("stays upright", trace(10.0, 0.0, 0.35)),
        ("out as far but stays high", trace(10.0, 0.45, 0.3)),
        ("down as low but not out", trace(10.0, 0.1, 0.12)),
        ("the same dive 0.15 s later", trace(10.15, 0.45, 0.12)),
    ]
    for what, rows in cases:
        s = score(rows)
        expect(s < fast, "%s scores %.3f, not below the fast dive's %.3f" % (what, s, fast))

    right = dive.reach_score(trace(10.0, 0.45, 0.12, side=-1.0), 10.0)
    left = dive.reach_score(trace(10.0, 0.45, 0.12), 10.0)
    expect(abs(right[0] - left[0]) < 1e-9 and right[1] == left[1], "mirror: %s against %s" % (right, left))
    expect(abs(left[1]["y0.55"] - 0.55 / 0.6 * 0.45) < 0.02 and left[1]["y_end"] == 0.45,
           "details at 0.55 s and at the end: %s" % left[1])

    for what, rows in (("no sample before the start", [r for r in trace(10.0, 0.45, 0.12) if r[0] > 10.0]),
                       ("ends before the last reach time", [r for r in trace(10.0, 0.45, 0.12) if r[0] < 10.5]),
                       ("no samples", [])):
        try:
            dive.reach_score(rows, 10.0)
            failures.append("%s: scored" % what)
        except RuntimeError:
            pass

    for f in failures:
        print("FAIL:", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
