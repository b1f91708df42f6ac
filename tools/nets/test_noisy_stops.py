#!/usr/bin/env python3
"""noisy_stops.py keeps the noisy stops that stood soonest and swayed least, anchors every other stop reached, and
leaves out the falls before the stop, the unfinished ones and jobs without noise; its fine-tune learns the outputs
sent where they were kept and keeps the file's own elsewhere; --rank weighs every stop reached by its centred rank,
the falls tied at the bottom, and follows the noise of the good stops against that of the bad."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netfile  # noqa: E402
import noisy_stops  # noqa: E402
import server_labels  # noqa: E402


def stop_rows(label, steps=15):
    """A sprint stop record: three cycles per network step, the label columns holding what was sent."""
    rows = np.zeros((3 * steps, server_labels.ROW), np.float32)
    for s in range(steps):
        rows[3 * s, 2] = 2
        rows[3 * s:3 * s + 3, 3] = s
        rows[3 * s:3 * s + 3, 28:48] = label
        rows[3 * s:3 * s + 3, 68] = s
    return rows


class Ranking(unittest.TestCase):
    # (name, rollout summary, server falls, gyro of its trace (deg/s), kept, anchored)
    CASES = [
        ("fast-calm", {"why": "stopped", "fell": "0", "stood": "0.80", "stop_at": "5", "stop_done": "0.9"}, 0, 10, 1, 0),
        ("fast-swaying", {"why": "stopped", "fell": "0", "stood": "0.70", "stop_at": "5", "stop_done": "0.9"}, 0, 40, 0, 1),
        ("slow", {"why": "stopped", "fell": "0", "stood": "1.20", "stop_at": "5", "stop_done": "0.9"}, 0, 10, 0, 1),
        ("late", {"why": "stopped", "fell": "0", "stood": "1.70", "stop_at": "5", "stop_done": "0.9"}, 0, 10, 0, 1),
        ("fell-in", {"why": "fell", "fell": "1", "stood": "-", "stop_at": "5", "stop_done": "-"}, 1, 90, 0, 1),
        ("server-fall", {"why": "stopped", "fell": "0", "stood": "0.60", "stop_at": "5", "stop_done": "0.9"}, 1, 5, 0, 1),
        ("fell-before", {"why": "fell", "fell": "1", "stood": "-", "stop_at": "-", "stop_done": "-"}, 1, 0, 0, 0),
        ("unfinished", {"why": "time", "fell": "0", "stood": "-", "stop_at": "5", "stop_done": "0.9"}, 0, 0, 0, 0),
    ]

    def results(self, tmp):
        results = []
        for name, summary, falls, gyro, _, _ in self.CASES:
            rec, trace = os.path.join(tmp, name + ".f32"), os.path.join(tmp, name + ".trace")
            stop_rows(0).tofile(rec)
            with open(trace, "w") as f:
                for k in range(100):  # the gyro at 2 s, past the 1.5 s read, is not counted
                    f.write("%.2f 0 %.1f 0.0 0.0 0 0 9.8 0\n" % (0.02 * k, gyro if k < 76 else 500.0))
            results.append(dict(summary, gt_falls=falls, name="nstop-sprint2-%d" % len(results),
                                args=["--stop-noise", "0.1", "--out", rec, "--stop-trace", trace]))
        # A stop without noise, and one whose record is missing, take no part.
        results.append(dict(self.CASES[0][1], gt_falls=0, args=["--out", os.path.join(tmp, "fast-calm.f32")]))
        results.append(dict(self.CASES[0][1], gt_falls=0, args=["--stop-noise", "0.1", "--out", "none.f32"]))
        return results

    def test_rank_weights(self):
        with tempfile.TemporaryDirectory() as tmp:
            weighted, _ = noisy_stops.weights(self.results(tmp), 0.01)
        got = {os.path.basename(p)[:-4]: round(w, 6) for p, w in weighted}
        # Stands by score 0.9, 1.1, 1.3, 1.8 (late), then the two falls tied: centred ranks over six.
        self.assertEqual(got, {"fast-calm": 1.0, "fast-swaying": 0.6, "slow": 0.2, "late": -0.2, "fell-in": -0.8,
                               "server-fall": -0.8})

    def test_kept_and_anchored(self):
        with tempfile.TemporaryDirectory() as tmp:
            results = self.results(tmp)
            kept, rest, lines = noisy_stops.rank(results, 0.34, 0.01)
            name = lambda p: os.path.basename(p)[:-4]  # noqa: E731
            self.assertEqual([name(p) for p in kept], [c[0] for c in self.CASES if c[4]])
            self.assertEqual(sorted(name(p) for p in rest), sorted(c[0] for c in self.CASES if c[5]))
            # Ranked by the stand time plus 0.01 s per deg/s: 0.9, 1.1, 1.3 of the three upright stands.
            self.assertEqual([float(l.split()[1]) for l in lines], [0.9, 1.1, 1.3])


class FineTune(unittest.TestCase):
    def test_kept_stops_teach_what_was_sent_and_the_rest_keep_the_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            net, out = os.path.join(tmp, "stop.bin"), os.path.join(tmp, "new.bin")
            netfile.write_neutral(net, 80, 20, 64)  # every output 0 in every state
            results = []
            for k, (stood, sent) in enumerate(((0.7, 0.3), (1.3, -0.9))):
                rec = os.path.join(tmp, "n%d.f32" % k)
                stop_rows(sent).tofile(rec)
                results.append({"why": "stopped", "fell": "0", "stood": "%g" % stood, "stop_at": "5",
                                "stop_done": "0.9", "gt_falls": 0, "args": ["--stop-noise", "0.1", "--out", rec]})
            res = os.path.join(tmp, "r.jsonl")
            with open(res, "w") as f:
                f.write("".join(json.dumps(r) + "\n" for r in results))
            # Without traces no stop ranks: refused, nothing written.
            r = subprocess.run([sys.executable, os.path.join(HERE, "noisy_stops.py"), res, "--net", net, "--out", out,
                                "--kind", "sprintstop"], capture_output=True, text=True)
            self.assertNotEqual(r.returncode, 0)
            self.assertFalse(os.path.exists(out))
            for k, rr in enumerate(results):
                trace = os.path.join(tmp, "n%d.trace" % k)
                with open(trace, "w") as f:
                    f.write("0.00 0 1.0 0.0 0.0 0 0 9.8 0\n")
                rr["args"] += ["--stop-trace", trace]
            with open(res, "w") as f:
                f.write("".join(json.dumps(r) + "\n" for r in results))
            # (options, what it says, bounds of the fine-tune's outputs in the stops' states): kept, the better stop's
            # 0.3 against the worse one's anchor 0; ranked, 0.3 and the worse one's -0.9 turned round to 0.9.
            for options, says, lo, hi in ((["--keep", "0.5"], "1 stops kept, 1 others anchored", 0.05, 0.25),
                                          (["--rank"], "2 stops weighed by rank", 0.25, 0.75)):
                r = subprocess.run([sys.executable, os.path.join(HERE, "noisy_stops.py"), res, "--net", net, "--out",
                                    out, "--kind", "sprintstop", "--lr", "0.01", "--epochs", "200"] + options,
                                   capture_output=True, text=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(says, r.stderr)
                # Both stops share their states (obs[0] = stop step 0-13), so the fit lands between their labels.
                x = np.zeros((14, 80))
                x[:, 0] = np.arange(14)
                y = server_labels.own_outputs(out, 80)(x)
                self.assertTrue(np.all(y > lo) and np.all(y < hi), (options, y.mean(1)))


if __name__ == "__main__":
    unittest.main()
