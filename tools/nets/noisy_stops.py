#!/usr/bin/env python3
"""Self-imitation of a stop network from its own noisy stops (server_jobs.py noisystops, run by server_trials.py):
the stops that stood within 1.5 s without a fall are ranked by their time to stand plus SWAY seconds per deg/s of
the gyro's mean over the stop's first 1.5 s (the stop trace); the best share KEEP of them is labelled with the
outputs the clone sent (its own plus the noise, server_labels.py --sent), every other stop reached with the file's
own outputs (--own: it stays where it was), and the file is fine-tuned on both (train_clone.py --init).

  noisy_stops.py RESULTS.jsonl... --net NET.bin --out OUT.bin --kind sprintstop|runstop [--keep 0.5] [--sway 0.01]
      [--rank] [--lr 5e-4] [--epochs 30] [--list] [--signal]

--rank: every stop reached weighs in by its centred rank w from 1 (the best) to -1 (the falls, tied), its steps
labelled with the file's own output plus w times the noise sent: the noise of good stops is followed, that of bad
ones avoided, and a state's fit averages over the stops that passed near it (the kept share alone fits the noise
of single stops). Stands are ranked by the score above whether late or not, then the stops that never stood.
--signal (with --rank): whether the ranks follow the noise at all: the rank-weighted mean of the noise sent per stop
step and output (what a search would step along), its length against the same under 1000 shuffles of the weights
(seeded); a length within the shuffles' spread is no signal. Trains nothing.
--list: print the ranking (keep/rest, score, record; with --rank the weight, score, record) and train nothing.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import server_labels  # noqa: E402
from server_summary import stop_outcome  # noqa: E402

STOP_KINDS = ("runstop", "sprintstop")


def n_inputs(kind):
    """A stop network's input count, as its observation table gives it."""
    return server_labels.OBS[kind][1]


def option(args, key):
    try:
        return args[args.index(key) + 1]
    except (ValueError, IndexError):
        return None


def mean_gyro(trace, within=1.5):
    """Mean gyro magnitude (deg/s) over the trace's lines up to `within` s after the stop's start."""
    rows = []
    with open(trace) as f:
        for line in f:
            w = line.split()
            try:
                if len(w) >= 5 and float(w[0]) <= within:
                    rows.append([float(v) for v in w[2:5]])
            except ValueError:
                continue
    return float(np.linalg.norm(np.array(rows), axis=1).mean()) if rows else None


def scored_stops(results, sway, good):
    """([(score, record)] of the noisy stops whose outcome is in `good` with a trace, best first; the records of
    the other stops reached)."""
    scored, other = [], []
    for r in results:
        args = r.get("args") or []
        rec = option(args, "--out")
        if "--stop-noise" not in args or rec is None or not os.path.exists(rec):
            continue
        outcome = stop_outcome(r)
        if outcome in ("before", "unfinished"):
            continue
        trace = option(args, "--stop-trace")
        gyro = mean_gyro(trace) if outcome in good and trace and os.path.exists(trace) else None
        if outcome in good and gyro is not None and r.get("stood", "-") != "-":
            scored.append((float(r["stood"]) + sway * gyro, rec))
        else:
            other.append(rec)
    scored.sort()
    return scored, other


def rank(results, keep, sway):
    """(kept records, the other records of stops reached, the ranking lines)."""
    scored, rest = scored_stops(results, sway, ("ok",))
    n = int(round(keep * len(scored)))
    kept = [rec for _, rec in scored[:n]]
    rest += [rec for _, rec in scored[n:]]
    lines = ["keep %.3f %s" % s for s in scored[:n]] + ["rest %.3f %s" % s for s in scored[n:]]
    return kept, sorted(rest), lines


def weights(results, sway):
    """(record, weight) of every noisy stop reached: centred ranks, 1 the best, the falls and stops that never
    stood tied at the bottom."""
    scored, failed = scored_stops(results, sway, ("ok", "late"))
    n = len(scored) + len(failed)
    if n < 2:
        return [], []
    out = [(rec, 1.0 - 2.0 * i / (n - 1), score) for i, (score, rec) in enumerate(scored)]
    tied = 1.0 - 2.0 * (len(scored) + (len(failed) - 1) / 2.0) / (n - 1)
    out += [(rec, tied, float("inf")) for rec in sorted(failed)]
    return [(rec, w) for rec, w, _ in out], ["%+.3f %.3f %s" % (w, sc, rec) for rec, w, sc in out]


def signal(w, noise, shuffles=1000):
    """Prints the rank-weighted mean noise's length against its shuffled weights' (seeded)."""
    length = lambda v: float(np.linalg.norm(v @ noise / len(v)))  # noqa: E731
    rng = np.random.default_rng(1)
    null = np.array([length(rng.permutation(w)) for _ in range(shuffles)])
    got = length(w)
    print("noisy_stops: %d stops, weighted mean noise length %.4f; shuffled %.4f +- %.4f, %.1f %% of them longer"
          % (len(w), got, null.mean(), null.std(), 100.0 * (null >= got).mean()))
    return 0


def main(argv):
    ap = argparse.ArgumentParser(usage=__doc__)
    ap.add_argument("results", nargs="+")
    ap.add_argument("--net", required=True)
    ap.add_argument("--out")
    ap.add_argument("--kind", choices=STOP_KINDS, required=True)
    ap.add_argument("--keep", type=float, default=0.5)
    ap.add_argument("--sway", type=float, default=0.01)
    ap.add_argument("--lr", type=float, default=5e-4)
    ap.add_argument("--epochs", type=int, default=30)
    ap.add_argument("--rank", action="store_true")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--signal", action="store_true")
    a = ap.parse_args(argv)
    if not 0 < a.keep <= 1 or not a.sway >= 0 or not a.lr > 0 or a.epochs < 1:
        sys.exit("noisy_stops: --keep in (0, 1], --sway >= 0, --lr > 0, --epochs >= 1")
    if a.signal and not a.rank:
        sys.exit("noisy_stops: --signal needs --rank")
    if not a.list and not a.signal and not a.out:
        sys.exit("noisy_stops: --out OUT.bin (or --list, --signal)")
    results = []
    for path in a.results:
        try:
            with open(path) as f:
                for line in f:
                    if line.strip():
                        results.append(json.loads(line))
        except (OSError, ValueError) as e:
            sys.exit("noisy_stops: %s: %s" % (path, e))
    if a.rank:
        weighted, lines = weights(results, a.sway)
        if a.list:
            print("\n".join(lines))
            return 0
        if not weighted:
            sys.exit("noisy_stops: fewer than two noisy stops reached")
        try:
            own = server_labels.own_outputs(a.net, n_inputs(a.kind))
        except (ValueError, OSError) as e:
            sys.exit("noisy_stops: %s" % e)
        data, noises = [], []
        for rec, w in weighted:
            rows = np.fromfile(rec, dtype="<f4")
            if len(rows) % server_labels.ROW:
                sys.exit("noisy_stops: %s is not a record file" % rec)
            xs, ys = server_labels.labels(rows.reshape(-1, server_labels.ROW), a.kind, False, sent=True)
            if xs:
                x = np.array(xs, np.float64)
                mine = own(x)
                data.append(np.hstack([x, mine + w * (np.array(ys) - mine)]))
                steps = np.zeros((14, 20))
                steps[:len(ys)] = (np.array(ys) - mine)[:14]
                noises.append(steps.ravel())
        if a.signal:
            return signal(np.array([w for _, w in weighted]), np.array(noises))
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "all.f32")
            np.concatenate(data).astype("<f4").tofile(path)
            try:
                train(a, path)
            except subprocess.CalledProcessError as e:
                sys.exit("noisy_stops: train_clone.py failed (exit %d)" % e.returncode)
        print("noisy_stops: %d stops weighed by rank -> %s" % (len(weighted), a.out), file=sys.stderr)
        return 0
    kept, rest, lines = rank(results, a.keep, a.sway)
    if a.list:
        print("\n".join(lines))
        return 0
    if not kept:
        sys.exit("noisy_stops: no noisy stop stood within 1.5 s without a fall")
    try:
        fine_tune(a, kept, rest)
    except subprocess.CalledProcessError as e:
        sys.exit("noisy_stops: %s failed (exit %d)" % (os.path.basename(e.cmd[1]), e.returncode))
    print("noisy_stops: %d stops kept, %d others anchored -> %s" % (len(kept), len(rest), a.out), file=sys.stderr)
    return 0


def fine_tune(a, kept, rest):
    py = sys.executable
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "all.f32")
        parts = [(os.path.join(tmp, "kept.f32"), kept, ["--sent"])]
        if rest:
            parts.append((os.path.join(tmp, "rest.f32"), rest, ["--posture-ramp", "2", "8", "--own", a.net]))
        with open(data, "wb") as out:
            for path, recs, options in parts:
                subprocess.run([py, os.path.join(HERE, "server_labels.py"), a.kind, path] + recs + options, check=True)
                with open(path, "rb") as f:
                    out.write(f.read())
        train(a, data)


def train(a, data):
    subprocess.run([sys.executable, os.path.join(HERE, "train_clone.py"), data, str(n_inputs(a.kind)), a.out,
                    "--init", a.net, "--lr", "%g" % a.lr, "--epochs", str(a.epochs)], check=True,
                   env=dict(os.environ, OPENBLAS_NUM_THREADS="1"))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
