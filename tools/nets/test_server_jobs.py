#!/usr/bin/env python3
"""The run's game starts (server_jobs.py start): out of a walk heading straight on, the point 3-6 m away 45-180
degrees off to either side, moving on in some; every fourth the usual 10 m start; records named so that
server_train.sh takes them; the committed round lists are what their header command prints. The noisy stops are
the measured stops of the same seed with noise on the stop network, a record and trace each. The held walk's rising
start (RAMP FROM after LEAD GAIN PERIOD) reaches every teacher and DAgger line."""
import contextlib
import glob
import io
import os
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import server_jobs  # noqa: E402


def jobs(argv):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        server_jobs.main(argv)
    return [line.split() for line in out.getvalue().splitlines()]


def opts(words):
    """Option -> its value (True for a bare flag) of one job line's rollout arguments."""
    out, key = {}, None
    for w in words[1:]:
        if w.startswith("--") and not w[2:3].isdigit():
            key = w
            out[key] = True
        else:
            out[key] = w
    return out


def check_episode(k, o, failures, where):
    bearing, dist, walk = abs(float(o["--bearing"])), float(o["--distance"]), float(o["--walk-first"])
    drift = abs(float(o["--drift"]))
    if k % 4 == 3:
        ok = "--walk-ahead" not in o and dist == 10 and bearing <= 90 and walk in (0, 2) and drift == 0
    else:
        ok = ("--walk-ahead" in o and 3 <= dist <= 6 and 45 <= bearing <= 180 and 0.5 <= walk <= 2
              and (drift == 0 or 0.1 <= drift <= 0.4))
    if not ok:
        failures.append("%s: episode %d %s" % (where, k, o))
    if ("--stop" in o) != (k % 2 == 0) or ("--stop-after" in o) == (k % 2 == 0):
        failures.append("%s: episode %d stop %s" % (where, k, o))


def main():
    failures = []
    # (arguments, type, episodes, held walk beside the clone, its --slow-off)
    cases = [
        (["start", "run", "4", "200", "7", "D", "N", "0.5", "hold", "0.45"], 4, 200, True, None),
        (["start", "run", "0", "40", "2201", "D", "N", "0.25"], 0, 40, False, None),
        (["start", "run", "2", "1", "3", "D", "N", "0"], 2, 1, False, None),
        (["start", "run", "0", "8", "9", "D", "N", "0.5", "hold", "0.45", "30"], 0, 8, True, "30"),
    ]
    for argv, rtype, count, held, slow in cases:
        where = " ".join(argv)
        lines = jobs(argv)
        if len(lines) != count:
            failures.append("%s: %d jobs" % (where, len(lines)))
            continue
        outs = set()
        sides, bins, drifts = set(), set(), set()
        for k, words in enumerate(lines):
            o = opts(words)
            check_episode(k, o, failures, where)
            outs.add(o["--out"])
            if o["--out"] != "D/grun%d-%s-%d.f32" % (rtype, argv[4], k) or o["--nets"] != "N":
                failures.append("%s: episode %d writes %s" % (where, k, o["--out"]))
            if ("--hold" in o) != held or (held and o.get("--speed") != "0.45") or o.get("--slow-off") != slow:
                failures.append("%s: episode %d held walk %s" % (where, k, o))
            if o["--dagger"] != argv[7] or o["--type"] != str(rtype):
                failures.append("%s: episode %d %s" % (where, k, o))
            if "--walk-ahead" in o:
                b = float(o["--bearing"])
                sides.add(b > 0)
                bins.add(min(2, int((abs(b) - 45) // 45)))
                drifts.add((float(o["--drift"]) > 0) - (float(o["--drift"]) < 0))
        if len(outs) != count:
            failures.append("%s: records not one per episode" % where)
        # A long list reaches every part of the game's start: both sides, 45-90, 90-135, 135-180, drifts both ways.
        if count >= 100 and (sides != {True, False} or bins != {0, 1, 2} or drifts != {-1, 0, 1}):
            failures.append("%s: sides %s bearings %s drifts %s" % (where, sides, bins, drifts))
        if jobs(argv) != lines:
            failures.append("%s: not the same list twice" % where)
    # Missing the share the walk takes over: the usage, not a list.
    try:
        jobs(["start", "run", "4", "8", "1", "D", "N"])
        failures.append("start without BETA: no refusal")
    except SystemExit as e:
        if not str(e.code).startswith("Job lists"):
            failures.append("start without BETA: %s" % e.code)
    # (arguments, refused)
    for argv, refused in ((["noisystops", "sprint", "2", "30", "7020", "N", "D", "0.1"], False),
                          (["noisystops", "run", "4", "12", "3", "N", "D", "0.05", "walk"], False),
                          (["noisystops", "run", "4", "12", "3", "N", "D", "0"], True),
                          (["noisystops", "run", "4", "12", "3", "N", "D", "nan"], True),
                          (["noisystops", "run", "4", "12", "3", "N", "D"], True)):
        where = " ".join(argv)
        try:
            lines = jobs(argv)
        except SystemExit as e:
            if not refused:
                failures.append("%s: refused: %s" % (where, e.code))
            continue
        if refused:
            failures.append("%s: not refused" % where)
            continue
        measured = jobs(["stops"] + argv[1:6] + argv[8:])
        if len(lines) != int(argv[3]) or len(measured) != len(lines):
            failures.append("%s: %d jobs" % (where, len(lines)))
            continue
        for k, (words, stop) in enumerate(zip(lines, measured)):
            o, m = opts(words), opts(stop)
            path = "D/n%s%s-%s-%d" % (argv[1], argv[2], argv[4], k)
            same = all(o.get(key) == m.get(key) for key in ("--bearing", "--seed", "--stop-after", "--nets",
                                                             "--after-stop", "--type", "--" + argv[1]))
            if not same or o["--stop-noise"] != argv[7] or o["--out"] != path + ".f32" or \
                    o["--stop-trace"] != path + ".trace" or "--dagger" in o:
                failures.append("%s: episode %d %s against %s" % (where, k, o, m))
    # The held walk's rising start reaches the rollout after the positional LEAD GAIN PERIOD.
    for argv in (["teachhold", "sprint", "0", "3", "1", "D", "0.4", "0", "1", "0.14", "3", "0.35"],
                 ["dagger", "sprint", "0", "3", "1", "D", "N", "0.5", "hold", "0.4", "0", "1", "0.14", "3", "0.35"]):
        for words in jobs(argv):
            o = opts(words)
            got = tuple(o.get(k) for k in ("--speed", "--ramp", "--ramp-from", "--period"))
            if got != ("0.4", "3", "0.35", "0.14"):
                failures.append("%s: %s" % (argv[0], " ".join(words)))
    # The committed round lists rebuild from their header's command.
    lists = [p for kind in ("start", "anchor", "slow")
             for p in sorted(glob.glob(os.path.join(HERE, "jobs", "*-%s*.jobs" % kind)))]
    if len(lists) < 12:
        failures.append("only %d start, anchor and slow lists found" % len(lists))
    for path in lists:
        with open(path) as f:
            head, *body = f.read().splitlines()
        argv = shlex.split(head)[2:]
        if [w.split() for w in body] != jobs(argv):
            failures.append("%s: not what %s prints" % (os.path.basename(path), head))
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
