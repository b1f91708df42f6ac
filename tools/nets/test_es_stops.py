#!/usr/bin/env python3
"""The stop search's pure parts: a stop's fitness orders early stands above late ones above falls and leaves out
stops that say nothing; the stops of an iteration are reproducible and share the cells; a candidate's network
directory has the shipped files, the replacements and the candidate; bad cells and --use items are refused."""
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import es_stops  # noqa: E402
import es_tune  # noqa: E402
import netfile  # noqa: E402


def main():
    failures = []
    stop = {"why": "stopped", "fell": "0", "stop_at": "4.80", "stop_done": "0.88", "gt_falls": 0}
    cases = [
        ("stood at 0.7 s", dict(stop, stood="0.70"), -0.7),
        ("stood at 1.9 s", dict(stop, stood="1.90"), -1.9),
        ("never stood", dict(stop, stood="-"), -2.5),
        ("fell in the stop", dict(stop, why="fell", fell="1", stop_done="-", stood="-"), -4.5),
        ("fell after it", dict(stop, why="fell", fell="1", stood="0.42"), -4.5),
        ("only the server saw a fall", dict(stop, stood="0.80", gt_falls=1), -4.5),
        ("fell before the stop", dict(stop, why="fell", fell="1", stop_at="-", stood="-"), None),
        ("episode ended before the stop", dict(stop, why="time"), None),
        ("trial failed", {"error": "timeout"}, None),
        ("stand time unreadable", dict(stop, stood="x"), -2.5),
    ]
    for name, res, want in cases:
        got = es_stops.stop_fitness(res, 2.0)
        if (got is None) != (want is None) or (want is not None and abs(got - want) > 1e-9):
            failures.append("stop_fitness, %s: %s, want %s" % (name, got, want))
    # With a floor of 1.2 s the early stands tie; later stands, no stand and falls keep their order.
    for name, res, want in [("stood at 0.4 s", dict(stop, stood="0.40"), -1.2)] + cases[:5]:
        want = None if want is None else min(want, -1.2)
        got = es_stops.stop_fitness(res, 2.0, 1.2)
        if got is None or abs(got - want) > 1e-9:
            failures.append("stop_fitness with a floor, %s: %s, want %s" % (name, got, want))

    cells = [("sprint", 0), ("sprint", 4)]
    a, b = es_stops.stop_draws(5, 3, 8, cells), es_stops.stop_draws(5, 3, 8, cells)
    c = es_stops.stop_draws(5, 4, 8, cells)
    if a != b or a == c:
        failures.append("stop_draws: not reproducible per (seed, iteration)")
    if [s[:2] for s in a] != cells * 4 or any(s[2] not in es_stops.BEARINGS or not 4 <= s[3] <= 6 for s in a):
        failures.append("stop_draws: %s" % a)
    args = es_stops.stop_args(a[0], "/n", "walk")
    if args[:3] != ["--sprint", "--type", "0"] or args[-4:] != ["--nets", "/n", "--after-stop", "walk"]:
        failures.append("stop_args: %s" % args)

    # Two hand-overs take turns within each cell, every cell meeting both; the other draws stay as they were.
    both = es_stops.stop_draws(5, 3, 8, cells, ("stand", "walk"))
    if [s[:5] for s in both] != a or [s[:2] + s[5:] for s in both[:4]] != [
            ("sprint", 0, "stand"), ("sprint", 4, "stand"), ("sprint", 0, "walk"), ("sprint", 4, "walk")]:
        failures.append("stop_draws with hand-overs: %s" % both)
    for stop, given, want in ((both[0], "walk", ["--after-stop", "stand"]), (both[2], "", ["--after-stop", "walk"]),
                              (a[0], "", [])):
        got = es_stops.stop_args(stop, "/n", given)
        if got[:9] != es_stops.stop_args(stop[:5], "/n")[:9] or got[9:] != ["--nets", "/n"] + want:
            failures.append("stop_args(%s, %r): %s" % (stop, given, got))
    # The option parsers: (text, what it parses to, or None for refused with ValueError).
    for parse, cases in ((es_stops.parse_afters, (("", ("",)), ("walk", ("walk",)), ("stand,walk", ("stand", "walk")),
                                                  ("run", None), ("stand,", None), (",walk", None))),
                         (es_stops.parse_cells, (("sprint:0,run:4", [("sprint", 0), ("run", 4)]),
                                                 ("run:2", [("run", 2)]), ("walk:0", None), ("sprint:3", None),
                                                 ("sprint", None), ("", None)))):
        for text, want in cases:
            try:
                got = parse(text)
            except ValueError:
                got = None
            if got != want:
                failures.append("%s(%r) = %s, want %s" % (parse.__name__, text, got, want))

    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data")
        os.makedirs(data)
        n_in, n_out, h = 3, 2, 4
        sizes = netfile.block_sizes(n_in, n_out, h)
        blocks = [np.linspace(0.5, 1.5, n).tolist() for n in sizes]
        for f in ("S.bin", "T.bin", "Z.bin"):
            netfile.write(os.path.join(data, f), n_in, n_out, h, *blocks)
        fast = os.path.join(tmp, "fast.bin")
        open(fast, "wb").write(b"fast")
        for items, ok in ((["S.bin=" + fast], True), (["S.bin"], False), (["=" + fast], False),
                          (["S.bin=" + os.path.join(tmp, "none.bin")], False), (["a/S.bin=" + fast], False)):
            try:
                es_stops.parse_uses(items)
                got = True
            except ValueError:
                got = False
            if got != ok:
                failures.append("parse_uses(%s): accepted %s" % (items, got))
        net = es_tune.Network(os.path.join(data, "T.bin"), ["gains"])
        d = os.path.join(tmp, "cand")
        es_stops.candidate_dir(d, data, es_stops.parse_uses(["S.bin=" + fast]), "T.bin", net, np.full(n_out, 1.0))
        if sorted(os.listdir(d)) != ["S.bin", "T.bin", "Z.bin"] or open(os.path.join(d, "S.bin"), "rb").read() != b"fast":
            failures.append("candidate_dir: %s" % sorted(os.listdir(d)))
        w3 = np.reshape(netfile.read(os.path.join(d, "T.bin"))[3][7], (n_out, h))
        if not np.allclose(w3, 2 * np.reshape(blocks[7], (n_out, h)), atol=1e-6) \
                or open(os.path.join(data, "T.bin"), "rb").read() == open(os.path.join(d, "T.bin"), "rb").read():
            failures.append("candidate_dir: the candidate is not the gains' file")
        if netfile.read(os.path.join(data, "T.bin"))[3][7] != netfile.read(os.path.join(d, "Z.bin"))[3][7]:
            failures.append("candidate_dir: writing the candidate changed a shipped file")
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
