#!/usr/bin/env python3
"""Trains the type-4 gait (sym_mlz5_r4_c) and sprint-turn (sym_ext19) networks from the
records of server_rollout --sprint-rot (the teacher's rollouts and DAgger rounds) and
writes their tables as raw float32 (server_rollout --nets reads them) and, with --inc, as
the compiled-in include files.

  server_train_rot.py OUT_DIR RECORDS_DIR... [--epochs E] [--batch B] [--inc WEIGHTS_DIR]
  server_train_rot.py --test-record RECORD.f32 OUT.f32 [--cycles N]

--test-record: the first N network cycles (default 150) of one held-out teacher episode as the
clone-quality test reads them (tests/skills/CloneQualityTest.cpp): per cycle the input (80), the
walk as the gait's and as the sprint's output (22 each), the row and the stance side.

A record (server_rollout.cpp, kRotRecord): t, phase, network (1 gait, 2 sprint), steps since
the switch, posture, x, y, heading; the network's input (80); the walk's command as the gait's
and as the sprint's output (22 each, the exact inverse of the skill's action mapping); angles,
teacher and sent speeds (22 each); stance side; row. Both networks learn every cycle of the
walk: the gait with input 2 (the target bearing) at 0, the sprint with the bearing it was
given (0 in the gait phase). Cycles from 0.5 s before a fall (posture 2-9) on are left out.
Episodes whose number ends in 9 are held out of the training (for a later check).
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROW = 8 + 80 + 5 * 22 + 2


def load(dirs):
    parts = []
    for d in dirs:
        for f in sorted(glob.glob(os.path.join(d, "*.f32"))):
            if f.endswith("9.f32"):
                continue
            r = np.fromfile(f, "<f4")
            if r.size % ROW:
                sys.exit("%s: not a sprint-turn record file" % f)
            r = r.reshape(-1, ROW)
            bad = np.nonzero(r[:, 4] >= 2)[0]
            end = len(r) if len(bad) == 0 else max(0, bad[0] - 25)
            r = r[:end]
            parts.append(r[r[:, 2] > 0])
    return np.concatenate(parts) if parts else np.zeros((0, ROW), np.float32)


def test_record(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("record")
    ap.add_argument("out")
    ap.add_argument("--cycles", type=int, default=150)
    a = ap.parse_args(argv)
    r = np.fromfile(a.record, "<f4").reshape(-1, ROW)
    r = r[r[:, 2] > 0][:a.cycles]
    if len(r) < a.cycles or np.any(r[:, 4] >= 2):
        sys.exit("server_train_rot: %s has no %d upright network cycles" % (a.record, a.cycles))
    side = ROW - 2
    np.hstack([r[:, 8:132], r[:, side + 1:side + 2], r[:, side:side + 1]]).astype("<f4").tofile(a.out)
    return 0


def main(argv):
    if argv[:1] == ["--test-record"]:
        return test_record(argv[1:])
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("records", nargs="+")
    ap.add_argument("--epochs", type=int, default=60)
    ap.add_argument("--batch", type=int, default=512)
    ap.add_argument("--inc")
    a = ap.parse_args(argv)
    rows = load(a.records)
    if len(rows) < 100:
        sys.exit("server_train_rot: %d cycles recorded" % len(rows))
    os.makedirs(a.out, exist_ok=True)
    obs = rows[:, 8:88].copy()
    gait_obs = obs.copy()
    gait_obs[:, 2] = 0
    sets = {"sym_mlz5_r4_c": np.hstack([gait_obs, rows[:, 88:110]]),
            "sym_ext19": np.hstack([obs, rows[:, 110:132]])}
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1")
    print("server_train_rot: %d cycles" % len(rows), file=sys.stderr)
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for name, data in sets.items():
            src = os.path.join(tmp, name + ".data")
            data.astype("<f4").tofile(src)
            raw = os.path.join(a.out, name + ".f32")
            jobs.append(subprocess.Popen([sys.executable, os.path.join(HERE, "train_clone.py"), src, "80", raw,
                                          "--outputs", "22", "--raw", "--epochs", str(a.epochs), "--batch",
                                          str(a.batch)], env=env))
        if any(j.wait() for j in jobs):
            sys.exit("server_train_rot: training failed")
        for name in sets:
            raw = os.path.join(a.out, name + ".f32")
            if a.inc:
                subprocess.run([sys.executable, os.path.join(HERE, "emit_tables.py"), name, "--raw", raw, "--out",
                                os.path.join(a.inc, name + ".inc")], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
