#!/usr/bin/env python3
"""The stop labels of server_labels.py on a small record: the walk's steps on the spot fade into the
posture that ends the stop (the start posture, or --end-pose's), and bad --end-pose arguments are refused; the
run's labels with --after-start keep only the network steps after its start; --own labels a clone's stop with
its own outputs, --shift moving its end pose along the ramp; the run's --own labels the steps with the point
within --own-within of the heading with a file's own outputs in the recorded observation; --sent labels each of a
noisy stop's steps with the output recorded at its network step."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import netfile  # noqa: E402
import server_labels  # noqa: E402

CROUCH = "6:30.04,7:30.04,8:-84.15,9:-84.15,10:54.11,11:54.11"


def stop_record(steps=14):
    """Three cycles per stop step (the first one the network step), joints 5 degrees off the start
    posture, the walk commanding 0.5 on every joint."""
    rows = np.zeros((3 * steps, server_labels.ROW), np.float32)
    for s in range(steps):
        for c in range(3):
            r = rows[3 * s + c]
            r[2] = 2 if c == 0 else 0
            r[3] = s
            r[8:28] = server_labels.POSTURE + 5
            r[28:48] = 0.5
            r[216:216 + 78] = s
    return rows


def run(*args):
    """server_labels.py's exit status and its message."""
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        try:
            status = server_labels.main(list(args))
        except SystemExit as e:
            return e.code if isinstance(e.code, int) else 1, str(e.code) + err.getvalue()
    return status, err.getvalue()


def run_record(counts):
    """One run network step (three cycles) per step count given, the run's observation starting with it."""
    rows = np.zeros((3 * len(counts), server_labels.ROW), np.float32)
    for s, count in enumerate(counts):
        rows[3 * s, 2] = 1
        rows[3 * s:3 * s + 3, 148] = count
    return rows


class RunLabels(unittest.TestCase):
    def test_after_start_keeps_the_steps_after_the_start(self):
        # (step counts in the record, options, step counts labelled; None: refused)
        cases = [
            (list(range(50, 0, -1)) + [0] * 7, [], list(range(50, 0, -1)) + [0] * 7),
            (list(range(50, 0, -1)) + [0] * 7, ["--after-start"], [0] * 7),
            ([3, 2, 1], ["--after-start"], None),
            ([0, 0], ["--after-start", "--repeat-early", "2", "0"], None),
        ]
        for counts, options, want in cases:
            with tempfile.TemporaryDirectory() as tmp:
                rec, out = os.path.join(tmp, "r.f32"), os.path.join(tmp, "l.f32")
                run_record(counts).astype("<f4").tofile(rec)
                status, message = run("run", out, rec, "--hold", *options)
                if want is None:
                    self.assertNotEqual(status, 0, options)
                    self.assertIn("server_labels", message, options)
                    continue
                self.assertEqual(status, 0, message)
                data = np.fromfile(out, dtype="<f4").reshape(-1, 68 + 20)
                self.assertEqual(list(data[:, 0]), want, options)

    def test_after_start_is_for_the_run(self):
        with tempfile.TemporaryDirectory() as tmp:
            rec = os.path.join(tmp, "r.f32")
            stop_record().astype("<f4").tofile(rec)
            status, message = run("runstop", os.path.join(tmp, "l.f32"), rec, "--after-start")
            self.assertNotEqual(status, 0)
            self.assertIn("for the run", message)


class StopLabels(unittest.TestCase):
    def labelled(self, *options):
        with tempfile.TemporaryDirectory() as tmp:
            rec, out = os.path.join(tmp, "r.f32"), os.path.join(tmp, "l.f32")
            stop_record().astype("<f4").tofile(rec)
            status, message = run("runstop", out, rec, "--hold", "--posture-ramp", "2", "8", *options)
            self.assertEqual(status, 0, message)
            data = np.fromfile(out, dtype="<f4").reshape(-1, 78 + 20).astype(np.float64)
        # The skill's joint targets: out / 7 * scale + start posture.
        return data[:, 0], data[:, 78:] / 7 * server_labels.SCALE + server_labels.POSTURE

    def test_ramp_fades_the_walk_into_the_end_posture(self):
        walk = server_labels.POSTURE + 5 + 7 * 0.5
        crouch = server_labels.POSTURE.copy()
        crouch[[4, 5, 6, 7, 8, 9]] = [30.04, 30.04, -84.15, -84.15, 54.11, 54.11]
        for options, end in (((), server_labels.POSTURE), (("--end-pose", CROUCH), crouch)):
            steps, targets = self.labelled(*options)
            self.assertEqual(len(steps), 14)
            for s, target in zip(steps, targets):
                w = min(1.0, max(0.0, (s - 1) / 7))
                np.testing.assert_allclose(target, (1 - w) * walk + w * end, atol=1e-3, err_msg="step %d" % s)

    def test_bad_end_pose_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            rec = os.path.join(tmp, "r.f32")
            stop_record().astype("<f4").tofile(rec)
            out = os.path.join(tmp, "l.f32")
            for options in (["--posture-ramp", "2", "8", "--end-pose", "1:30"],
                            ["--posture-ramp", "2", "8", "--end-pose", "22:30"],
                            ["--posture-ramp", "2", "8", "--end-pose", "8=30"],
                            ["--posture-ramp", "2", "8", "--end-pose"],
                            ["--end-pose", CROUCH]):
                status, message = run("runstop", out, rec, *options)
                self.assertNotEqual(status, 0, options)
                self.assertIn("server_labels", message, options)


class OwnLabels(unittest.TestCase):
    SHIFT = "8:26,9:26,10:-18.5,11:-18.5"

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.rec = os.path.join(self.tmp.name, "r.f32")
        self.out = os.path.join(self.tmp.name, "l.f32")
        stop_record().astype("<f4").tofile(self.rec)
        # A clone whose output is the same in every state: knees 10 degrees bent beyond the start posture.
        self.bias = [0.0] * 20
        self.bias[6] = self.bias[7] = -10 * 7 / server_labels.SCALE[6]
        self.net = os.path.join(self.tmp.name, "stop.bin")
        netfile.write_neutral(self.net, 78, 20, 8, self.bias)

    def tearDown(self):
        self.tmp.cleanup()

    def targets(self, *options):
        status, message = run("runstop", self.out, self.rec, "--posture-ramp", "2", "8", "--own", self.net, *options)
        self.assertEqual(status, 0, message)
        data = np.fromfile(self.out, dtype="<f4").reshape(-1, 78 + 20).astype(np.float64)
        return data[:, 0], data[:, 78:] / 7 * server_labels.SCALE + server_labels.POSTURE

    def test_own_outputs_shifted_along_the_ramp(self):
        own = np.array(self.bias) / 7 * server_labels.SCALE + server_labels.POSTURE
        shift = np.zeros(20)
        shift[[6, 7, 8, 9]] = [26, 26, -18.5, -18.5]
        for options, moved in (((), 0), (("--shift", self.SHIFT), 1)):
            steps, targets = self.targets(*options)
            self.assertEqual(len(steps), 14)
            for s, target in zip(steps, targets):
                w = min(1.0, max(0.0, (s - 1) / 7))
                np.testing.assert_allclose(target, own + moved * w * shift, atol=1e-3, err_msg="step %d" % s)

    def test_bad_own_arguments_are_refused(self):
        wide = os.path.join(self.tmp.name, "wide.bin")
        netfile.write_neutral(wide, 80, 20, 8)
        cases = [
            ("runstop", ["--own", self.net]),
            ("runstop", ["--posture-ramp", "2", "8", "--own", wide]),
            ("runstop", ["--posture-ramp", "2", "8", "--own", os.path.join(self.tmp.name, "none.bin")]),
            ("runstop", ["--posture-ramp", "2", "8", "--end-pose", CROUCH, "--own", self.net]),
            ("runstop", ["--posture-ramp", "2", "8", "--shift", self.SHIFT]),
            ("runstop", ["--posture-ramp", "2", "8", "--own", self.net, "--shift", "1:5"]),
            ("runstop", ["--posture-ramp", "2", "8", "--own", self.net, "--shift", "8:nan"]),
            ("run", ["--posture-ramp", "2", "8", "--own", self.net]),
        ]
        for kind, options in cases:
            status, message = run(kind, self.out, self.rec, *options)
            self.assertNotEqual(status, 0, options)
            self.assertIn("server_labels", message, options)


class SentLabels(unittest.TestCase):
    def test_each_stop_step_keeps_the_output_sent_at_its_network_step(self):
        rows = stop_record(16)
        for s in range(16):
            # What the noisy stop sent at its network step; the cycles after it hold other values, which a label
            # read from a mean over the step or from another row would pick up.
            rows[3 * s, 28:48] = np.arange(20) * 0.01 + s
            rows[3 * s + 1:3 * s + 3, 28:48] = -9
        with tempfile.TemporaryDirectory() as tmp:
            rec, out = os.path.join(tmp, "r.f32"), os.path.join(tmp, "l.f32")
            rows.astype("<f4").tofile(rec)
            status, message = run("sprintstop", out, rec, "--sent")
            self.assertEqual(status, 0, message)
            data = np.fromfile(out, dtype="<f4").reshape(-1, 80 + 20).astype(np.float64)
        # Steps after the 14th are the skill's zeroed ones and left out.
        self.assertEqual(len(data), 14)
        for s, label in enumerate(data[:, 80:]):
            np.testing.assert_allclose(label, np.arange(20) * 0.01 + s, atol=1e-5, err_msg="step %d" % s)

    def test_sent_is_refused_with_other_label_sources(self):
        with tempfile.TemporaryDirectory() as tmp:
            rec, out = os.path.join(tmp, "r.f32"), os.path.join(tmp, "l.f32")
            stop_record().astype("<f4").tofile(rec)
            net = os.path.join(tmp, "stop.bin")
            netfile.write_neutral(net, 78, 20, 8)
            for kind, options in (("run", ["--sent"]), ("sprint", ["--sent"]), ("runstop", ["--sent", "--hold"]),
                                  ("runstop", ["--sent", "--posture-ramp", "2", "8"]),
                                  ("runstop", ["--sent", "--posture-ramp", "2", "8", "--own", net])):
                status, message = run(kind, out, rec, *options)
                self.assertNotEqual(status, 0, (kind, options))
                self.assertIn("server_labels", message, (kind, options))
                self.assertFalse(os.path.exists(out), (kind, options))


class RunOwnLabels(unittest.TestCase):
    BEARINGS = [0.0, 29.9, -29.9, 30.0, -45.0, 180.0]

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.rec = os.path.join(self.tmp.name, "r.f32")
        self.out = os.path.join(self.tmp.name, "l.f32")
        rows = run_record([0] * len(self.BEARINGS))
        for s, b in enumerate(self.BEARINGS):
            rows[3 * s:3 * s + 3, 150] = b
        rows.astype("<f4").tofile(self.rec)
        # Output 3 follows the observed bearing (input 2) through both layers, the others are their bias:
        # a file read from the wrong observation slot or another step's row gives other outputs.
        n, h = 68, 8
        w1 = np.zeros((h, n))
        w1[0, 2] = 1.0
        w2 = np.zeros((h, h))
        w2[0, 0] = 2.0
        w3 = np.zeros((20, h))
        w3[3, 0] = 1.5
        self.bias = np.linspace(-1, 1, 20)
        self.net = os.path.join(self.tmp.name, "run.bin")
        std = [1.0] * n
        std[2] = 100.0  # the bearing inside the evaluator's +-5 clip
        netfile.write(self.net, n, 20, h, [0.0] * n, std, [0.0] * h, w1.ravel().tolist(), [0.0] * h,
                      w2.ravel().tolist(), self.bias.tolist(), w3.ravel().tolist())

    def tearDown(self):
        self.tmp.cleanup()

    def test_own_outputs_where_the_point_lies_within(self):
        walk = 7.0 * (0.0 - server_labels.POSTURE) / server_labels.SCALE  # joints at 0, the walk commanding 0
        # (options, bearing limit of the own labels: None = every step)
        for options, within in (([], None), (["--own-within", "30"], 30.0), (["--own-within", "1e6"], None)):
            status, message = run("run", self.out, self.rec, "--hold", "--own", self.net, *options)
            self.assertEqual(status, 0, message)
            data = np.fromfile(self.out, dtype="<f4").reshape(-1, 68 + 20).astype(np.float64)
            self.assertEqual(list(data[:, 2]), [np.float32(b) for b in self.BEARINGS])
            for b, label in zip(self.BEARINGS, data[:, 68:]):
                if within is None or abs(b) < within:
                    want = self.bias.copy()
                    want[3] += 1.5 * np.tanh(2.0 * np.tanh(np.float32(b) / 100.0))
                else:
                    want = walk
                np.testing.assert_allclose(label, want, atol=1e-5, err_msg="%s bearing %g" % (options, b))

    def test_bad_run_own_arguments_are_refused(self):
        wide = os.path.join(self.tmp.name, "wide.bin")
        netfile.write_neutral(wide, 78, 20, 8)
        cases = [
            ("run", ["--own-within", "30"]),
            ("run", ["--own", wide]),
            ("run", ["--own", self.net, "--own-within", "0"]),
            ("run", ["--own", self.net, "--own-within", "-5"]),
            ("run", ["--own", self.net, "--own-within", "nan"]),
            ("run", ["--own", self.net, "--own-within", "far"]),
            ("run", ["--own", self.net, "--own-within"]),
            ("run", ["--own", self.net, "--shift", "8:5"]),
            ("runstop", ["--posture-ramp", "2", "8", "--own", wide, "--own-within", "30"]),
            ("sprint", ["--own", self.net]),
        ]
        for kind, options in cases:
            status, message = run(kind, self.out, self.rec, *options)
            self.assertNotEqual(status, 0, (kind, options))
            self.assertIn("server_labels", message, (kind, options))
            self.assertFalse(os.path.exists(self.out), (kind, options))


if __name__ == "__main__":
    unittest.main()
