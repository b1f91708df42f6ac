#!/usr/bin/env python3
"""Turns server_rollout teacher records into behaviour-cloning data for train_clone.py
(each record: the skill's observation, then its 20 network outputs).

  server_labels.py sprint|sprintstop|run|runstop OUT.f32 RECORDS.f32... [--hold] [--posture-after K]
      [--posture-ramp A B] [--end-pose ID:DEG,...] [--repeat-early K S] [--after-start]
      [--own NET.bin [--shift ID:DEG,...] [--own-within DEG]] [--sent]

A record file holds one row per cycle while the main walk ran (server_rollout.cpp:
header t, phase, decision, step, posture, x, y, heading; joint angles 2..21; the
walk's clean and sent speed commands; sprint obs 80, run obs 68, run stop obs 78).
At each network step (decision 1 moving, 2 stopping) the label is the output whose
target makes the skill send, for its three cycles, the mean of the walk's clean
commands over those cycles: the skill sends (target - angle) / 7, the target being
out / 7 * scale + posture (NeuralSkillSupport::computeSpeeds), so
out = 7 * (angle + 7 * v - posture) / scale. With --hold (a teacher that holds its command
for each network step, server_rollout --hold) v is the walk's command of the step's
first cycle. --posture-after K: stop steps from K on are labelled 0 (the skill's start posture,
a stand) instead of the walk's steps on the spot, which never come to rest. --posture-ramp A B: the
label of stop step s is the walk's scaled by 1 - w, w = (s - A + 1) / (B - A + 1) clipped to [0, 1], so
the steps on the spot fade into the start posture from step A to step B. --end-pose ID:DEG,...: the
posture the ramp fades into has these joints (ids 2-21) at these angles, e.g. the stand pose's crouch, so
that what takes over after the stop starts where the stop ended. Stop steps after the 14th are zeroed
by the skill and are left out; rows of a cycle where the robot was falling
(posture 2-9) and the steps after it are left out too. --repeat-early K S (sprint): the network steps
whose step count is at most S (the sprint counts up from its start) appear K times, after all the others
in file order, so that the start, where the clone falls most, weighs more. --after-start (run): only the
network steps after the run's start (its step count, which runs down from 50 over its first 50 network
steps, at 0): short runs are mostly the teacher's first seconds, while it still gathers speed, and labels
from there alone taught the run a slower gait straight on.
--own NET.bin (stops): the label is that network's own output in the recorded state (records of the clone
itself), not the walk's: the walk beside a clone steps in its own phase, not the clone's. --shift ID:DEG,...
(with --own and --posture-ramp): those joints' targets moved by DEG, in full from step B on and by the ramp's
share w before it, so the clone ends its stop in another pose while keeping its own steps until then.
--own NET.bin (run): the network steps are labelled with that network's own outputs, with --own-within DEG only
those whose observed bearing to the point is within DEG: a fine-tune then learns the walk's labels where the
point lies further off and keeps the file's gait elsewhere. --sent (stops): the label is the output the clone sent
(server_rollout --stop-noise writes it, its own output plus the noise, in the label columns): imitating the noisy
stops that went well. The turning walk's labels alone, taken in, shrank
the hip and ankle pitch swing of type 0's run straight on and slowed it (tools/nets/README.md).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netfile  # noqa: E402

ROW = 8 + 20 + 20 + 20 + 80 + 68 + 78
# NeuralSprint::kPosture and kOutScale (the run uses the same).
POSTURE = np.array([0, 0, 0, 0, 30, 30, -60, -60, 30, 30, 0, 0, -90, -90, 0, 0, -90, 90, -90, 90], np.float64)
SCALE = np.array([90, 90, 45, 45, 100, 100, 130, 130, 75, 75, 45, 45, 120, 120, 95, 95, 120, 120, 90, 90],
                 np.float64)
OBS = {"sprint": (68, 80, 1), "sprintstop": (68, 80, 2), "run": (148, 68, 1), "runstop": (216, 78, 2)}


def own_outputs(path, n_in):
    """The evaluator's forward pass of a network file, as a function of a batch of observations."""
    n, n_out, h, b = netfile.read(path)
    if n != n_in or n_out != 20:
        raise ValueError("%s: a %d-in %d-out network, not %d-in 20-out" % (path, n, n_out, n_in))
    mean, std = np.array(b[0], np.float32), np.array(b[1], np.float32)
    w1, w2, w3 = (np.array(b[k], np.float32).reshape(r, c) for k, r, c in ((3, h, n), (5, h, h), (7, n_out, h)))
    b1, b2, b3 = (np.array(b[k], np.float32) for k in (2, 4, 6))

    def forward(x):
        x = np.clip((np.asarray(x, np.float32) - mean) / std, -5.0, 5.0)
        return (np.tanh(np.tanh(x @ w1.T + b1) @ w2.T + b2) @ w3.T + b3).astype(np.float64)
    return forward


def labels(rows, kind, hold, posture_after=None, ramp=None, end_pose=None, own=None, shift=None, sent=False):
    start, n, want = OBS[kind]
    end_out = np.zeros(20) if end_pose is None else 7.0 * (end_pose - POSTURE) / SCALE
    xs, ys = [], []
    bad = np.nonzero((rows[:, 4] >= 6) & (rows[:, 4] <= 9))[0]
    end = len(rows) if len(bad) == 0 else max(0, bad[0] - 50)
    for i in np.nonzero(rows[:end, 2] == want)[0]:
        if i + 3 > end:
            break
        if want == 2 and rows[i, 3] > 13:
            continue
        # Held teacher: its command of this step; else the mean over the step's cycles.
        v = rows[i, 28:48].astype(np.float64) if hold else rows[i:i + 3, 28:48].astype(np.float64).mean(0)
        out = 7.0 * (rows[i, 8:28] + 7.0 * v - POSTURE) / SCALE
        if want == 2 and sent:
            out = rows[i, 28:48].astype(np.float64)
        if want == 2 and posture_after is not None and rows[i, 3] >= posture_after:
            out = np.zeros(20)
        if want == 2 and ramp is not None:
            w = min(1.0, max(0.0, (rows[i, 3] - ramp[0] + 1.0) / (ramp[1] - ramp[0] + 1.0)))
            if own is not None:
                out = own(rows[i:i + 1, start:start + n])[0]
                if shift is not None:
                    out = out + w * 7.0 * shift / SCALE
            else:
                out = out * (1.0 - w) + w * end_out
        xs.append(rows[i, start:start + n])
        ys.append(out)
    return xs, ys


def main(argv):
    if len(argv) < 3 or argv[0] not in OBS:
        sys.exit(__doc__)
    hold = "--hold" in argv
    argv = [a for a in argv if a != "--hold"]
    posture_after = None
    if "--posture-after" in argv:
        i = argv.index("--posture-after")
        posture_after = int(argv[i + 1])
        argv = argv[:i] + argv[i + 2:]
    ramp = None
    if "--posture-ramp" in argv:
        i = argv.index("--posture-ramp")
        ramp = (int(argv[i + 1]), int(argv[i + 2]))
        if ramp[1] < ramp[0]:
            sys.exit("server_labels: --posture-ramp A B needs A <= B")
        argv = argv[:i] + argv[i + 3:]
    end_pose = None
    if "--end-pose" in argv:
        i = argv.index("--end-pose")
        end_pose = POSTURE.copy()
        try:
            for item in argv[i + 1].split(","):
                j, deg = item.split(":")
                if not 2 <= int(j) <= 21:
                    raise ValueError(j)
                end_pose[int(j) - 2] = float(deg)
        except (ValueError, IndexError):
            sys.exit("server_labels: --end-pose ID:DEG,... with joint ids 2-21")
        argv = argv[:i] + argv[i + 2:]
        if ramp is None:
            sys.exit("server_labels: --end-pose needs --posture-ramp")
    own = shift = within = None
    if "--own-within" in argv:
        i = argv.index("--own-within")
        try:
            within = float(argv[i + 1])
        except (ValueError, IndexError):
            within = float("nan")
        if not within > 0 or not np.isfinite(within):
            sys.exit("server_labels: --own-within DEG needs a bearing in degrees above 0")
        argv = argv[:i] + argv[i + 2:]
    if "--own" in argv:
        i = argv.index("--own")
        if argv[0] == "run":
            if ramp is not None or end_pose is not None or posture_after is not None:
                sys.exit("server_labels: --own for the run takes no stop options")
        elif argv[0] not in ("sprintstop", "runstop") or ramp is None or end_pose is not None or posture_after is not None:
            sys.exit("server_labels: --own is for the run, or for the stops with --posture-ramp and without --end-pose")
        elif within is not None:
            sys.exit("server_labels: --own-within is for the run")
        try:
            own = own_outputs(argv[i + 1], OBS[argv[0]][1])
        except (ValueError, IndexError, OSError) as e:
            sys.exit("server_labels: --own: %s" % e)
        argv = argv[:i] + argv[i + 2:]
    if within is not None and own is None:
        sys.exit("server_labels: --own-within needs --own")
    run_own = own if argv[0] == "run" else None
    if run_own is not None:
        own = None
    if "--shift" in argv:
        i = argv.index("--shift")
        if own is None:
            sys.exit("server_labels: --shift needs --own")
        shift = np.zeros(20)
        try:
            for item in argv[i + 1].split(","):
                j, deg = item.split(":")
                if not 2 <= int(j) <= 21 or not np.isfinite(float(deg)):
                    raise ValueError(j)
                shift[int(j) - 2] = float(deg)
        except (ValueError, IndexError):
            sys.exit("server_labels: --shift ID:DEG,... with joint ids 2-21")
        argv = argv[:i] + argv[i + 2:]
    repeat = None
    if "--repeat-early" in argv:
        i = argv.index("--repeat-early")
        repeat = (int(argv[i + 1]), float(argv[i + 2]))
        argv = argv[:i] + argv[i + 3:]
        if repeat[0] < 1:
            sys.exit("server_labels: --repeat-early K S needs K >= 1")
    after_start = "--after-start" in argv
    argv = [a for a in argv if a != "--after-start"]
    sent = "--sent" in argv
    argv = [a for a in argv if a != "--sent"]
    if sent and (argv[0] not in ("sprintstop", "runstop") or hold or posture_after is not None or ramp is not None
                 or own is not None or run_own is not None):
        sys.exit("server_labels: --sent is for the stops, without the teacher's options or --own")
    kind, out = argv[0], argv[1]
    n_in = OBS[kind][1]
    if after_start and kind != "run":
        sys.exit("server_labels: --after-start is for the run (its step count runs down to 0 after its start)")
    if repeat and kind != "sprint":
        sys.exit("server_labels: --repeat-early is for the sprint (its step counts up from the start)")
    xs, ys = [], []
    for path in argv[2:]:
        rows = np.fromfile(path, dtype="<f4")
        if len(rows) % ROW:
            sys.exit("server_labels: %s is not a record file" % path)
        x, y = labels(rows.reshape(-1, ROW), kind, hold, posture_after, ramp, end_pose, own, shift, sent)
        xs += x
        ys += y
    if not xs:
        sys.exit("server_labels: no network steps in the records")
    data = np.hstack([np.array(xs, np.float64), np.array(ys, np.float64)]).astype("<f4")
    if after_start:
        data = data[data[:, 0] < 0.5]
        if not len(data):
            sys.exit("server_labels: no network steps after the run's start in the records")
    if run_own is not None:
        # The whole batch at once, the observations as written.
        m = np.ones(len(data), bool) if within is None else np.abs(data[:, 2].astype(np.float64)) < within
        if m.any():
            data[m, n_in:] = run_own(data[m, :n_in].astype(np.float64)).astype("<f4")
    if repeat:
        early = data[data[:, 0] <= repeat[1]]
        data = np.concatenate([data] + [early] * (repeat[0] - 1))
    if not np.all(np.isfinite(data)):
        sys.exit("server_labels: non-finite value")
    data.tofile(out)
    kept = " (%d after the run's start)" % len(data) if after_start else ""
    print("server_labels %s: %d samples from %d files%s" % (kind, len(xs), len(argv) - 2, kept), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
