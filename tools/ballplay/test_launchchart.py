import argparse
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launchchart as lc  # noqa: E402


def flight(t0, vh, vz, rest, dt=0.02, start=lc.START):
    """Ball rows of one throw: a sample before the placement (the last throw's rest), the placed ball moving at
    (vh, vz), then resting `rest` metres from the start."""
    x0, y0, z0 = start
    rows = [(t0, 3.0, 0.0, 0.042)]
    for k in range(4):
        rows.append((t0 + dt * (k + 1), x0 + vh * dt * k, y0, z0 + vz * dt * k))
    rows.append((t0 + 5.0, x0 + rest, y0, 0.042))
    return rows


class Measure(unittest.TestCase):
    def test_each_throw_reads_its_own_launch_and_rest(self):
        rows = flight(2.0, 6.8, 1.9, 7.6) + flight(10.0, 7.3, 0.9, 7.1)
        got = lc.measure(rows, [2.0, 10.0])
        self.assertEqual(len(got), 2)
        for (vh, vz, dist), want in zip(got, [(6.8, 1.9, 7.6), (7.3, 0.9, 7.1)]):
            self.assertAlmostEqual(vh, want[0], places=6)
            self.assertAlmostEqual(vz, want[1], places=6)
            self.assertAlmostEqual(dist, want[2], places=6)

    def test_a_throw_never_seen_placed_is_none(self):
        # The second throw's rows never show the ball near the start above the ground (applied late or not at all).
        rows = flight(2.0, 6.8, 1.9, 7.6) + [(10.0, 1.6, 0.0, 0.042), (12.0, 1.6, 0.0, 0.042)]
        got = lc.measure(rows, [2.0, 10.0])
        self.assertIsNotNone(got[0])
        self.assertIsNone(got[1])
        self.assertEqual(lc.measure([], [2.0]), [None])


class Predict(unittest.TestCase):
    CHART = [(6.0, 1.0, 6.0), (6.0, 2.0, 7.0), (7.0, 1.0, 7.0), (7.0, 2.0, 8.0)]

    def test_bilinear_inside_and_held_at_the_edges(self):
        for vh, vz, want in [(6.0, 1.0, 6.0), (6.5, 1.5, 7.0), (7.0, 1.25, 7.25),
                             (5.0, 1.5, 6.5), (9.0, 3.0, 8.0), (6.5, 0.0, 6.5)]:
            with self.subTest(vh=vh, vz=vz):
                self.assertAlmostEqual(lc.predict(self.CHART, vh, vz), want, places=6)

    def test_kicks_against_the_chart_per_build_and_type(self):
        trials = [{"build": "a", "type": 2, "vh": 6.5, "vz": 1.5, "dist": 6.6},
                  {"build": "a", "type": 2, "vh": 7.0, "vz": 2.0, "dist": 7.8},
                  {"build": "b", "type": 2, "vh": None, "vz": None, "dist": 0.0}]
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as fh:
            json.dump({"trials": trials}, fh)
        try:
            got = lc.kicks_against(self.CHART, [fh.name])
        finally:
            os.unlink(fh.name)
        self.assertEqual(list(got), ["a type 2"])
        n, dist, flat = got["a type 2"]
        self.assertEqual(n, 2)
        self.assertAlmostEqual(dist, 7.2)
        self.assertAlmostEqual(flat, 7.5)


class Plan(unittest.TestCase):
    def test_grid_order_and_commands(self):
        plan = lc.throws([6, 7], [1, 2], first=2, every=8)
        self.assertEqual([p[0] for p in plan], [2, 10, 18, 26])
        self.assertEqual([p[1] for p in plan], [(6, 1), (6, 2), (7, 1), (7, 2)])
        self.assertEqual(plan[1][2], "(ball (pos -6 0 0.1) (vel 6 0 2))")

    def test_speed_lists_are_checked(self):
        self.assertEqual(lc.floats("6,6.5"), [6.0, 6.5])
        for bad in ["", "6,,7", "-1", "6;7", "a"]:
            with self.subTest(bad=bad), self.assertRaises(argparse.ArgumentTypeError):
                lc.floats(bad)


if __name__ == "__main__":
    unittest.main()
