#!/usr/bin/env python3
"""Type 4's kick out of the walk (`Dovik`) and the walk restarted after it, read from runner logs written with
`--log --log-joints` (tools/nets/dovik_measure.py --log-joints --log-dir DIR keeps them as NAME-K.log):

    python3 tools/nets/dovik_handback.py [--switch A,B,DEGREES] [--planted 7,11,8] [--at-look] [--json OUT] 'DIR/base-*.log' ['DIR/new-*.log' ...]

Each pattern is one group (a build or table). Per group:
- where the falls begin: the first running cycle with the torso leaning over 30 degrees or a posture other than
  upright, placed in a kick, in the walk 0-0.2 / 0.2-0.4 / 0.4-1 s / later after the last hand-back, or before any
  kick;
- every kick by the block its switch chose at the start (the cycle before the kick: joint A less joint B above the
  switch angle, as in the table; 1 strike, 2 the walk step), first or later in its trial, and what followed its
  hand-back within 1 s (a fall, another kick, the walk on);
- the state at the hand-backs that were not falling already (lean under 20 degrees): medians of the forward
  inclination, the up component of the torso's forward axis (fz), its change over the last two cycles, and the
  leg pitch joints and their last-cycle change, for those that stayed up for 1 s or until the next kick against
  those that fell 0.1-1 s later;
- every kick by how it started: first in its trial, restarted within 0.1 s of the last hand-back (a cascade: the
  ball still within 0.25 m) or later out of the walk; its block; the right leg planted in front or not (right hip
  less right ankle above --planted's angle at the start: a leg just landed reads above it, a swinging one below);
  the lean at the start; and whether the torso first leaned past 20 degrees in it, or after it before the next
  kick (the falls begin there; the lean at 30 degrees that marks a fall above comes a cycle or more later).
The runner logs a cycle before its decision, so the cycle before a kick's first row is the one that started it and
where the table first acts (step 0). With --at-look the block and the planted test read the kick's first row with
vision instead: the table's second look (step 3), after three cycles of its first command (a strike begun from a
cascaded start has straightened the right knee from -66 to about -48 there, so the table's switch reads the walk
step). A kick without a vision cycle falls back to the cycle before.
Lines that do not parse (another runner's format, a cut line) are skipped.
"""
import argparse
import collections
import glob
import json
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_dovik_kick  # noqa: E402

LINE = re.compile(r"t=([\d.]+) run=\S+ phase=(\S+) behaviour=(\S+) posture=(\d+) fz=(-?[\d.]+) lz=(-?[\d.]+)"
                  r".* g=(-?\d+) .*J=([-\d,]+) W=(\S+) dstep=(-?\d+)(?: vis=(\d))?")
KICK = "KICK_IN_MOTION"
LEAN = 30  # degrees: a fall begins
CALM = 20  # degrees: a hand-back not falling already; a kick's lean past it starts the fall
CASCADE = 0.1  # seconds from the last hand-back: a restart while the ball is still within reach
# (name, joint id) of the leg pitch joints
LEG = (("Lhip", 6), ("Rhip", 7), ("Lknee", 8), ("Rknee", 9), ("Lankle", 10), ("Rankle", 11))


def parse(line):
    """One running cycle of a runner log with joints, or None."""
    m = LINE.match(line)
    if not m or m.group(2) != "run":
        return None
    joints = [v for v in m.group(8).split(",") if v]
    walk = m.group(9).split(",")
    if len(joints) != 22 or len(walk) != 8:
        return None
    try:
        return {"t": float(m.group(1)), "behaviour": m.group(3), "posture": int(m.group(4)),
                "fz": float(m.group(5)), "lz": float(m.group(6)), "g": int(m.group(7)),
                "J": {j: float(v) for j, v in zip(range(2, 24), joints)}, "support": walk[3],
                "vis": m.group(11) == "1"}
    except ValueError:
        return None


def read(path):
    with open(path, errors="replace") as f:
        return [r for r in map(parse, f) if r is not None]


def falling(r):
    return abs(r["g"]) > LEAN or r["posture"] != 0


def onset(rows):
    """Where the trial's first fall begins, or None when it stayed up."""
    last_end, in_kick, started = None, False, False
    for i, r in enumerate(rows):
        kick = r["behaviour"] == KICK
        if kick:
            started = True
        elif i and rows[i - 1]["behaviour"] == KICK:
            last_end = r["t"]
        if not falling(r):
            continue
        if not started:
            return "before any kick"
        if kick:
            return "in a kick"
        dt = r["t"] - last_end
        for edge, name in ((0.2, "walk 0-0.2 s after"), (0.4, "walk 0.2-0.4 s after"), (1.0, "walk 0.4-1 s after")):
            if dt < edge - 1e-6:
                return name
        return "walk 1 s+ after"
    return None


def after(rows, i):
    """What followed the hand-back at row i within 1 s: (what, seconds to a fall or None)."""
    for r in rows[i:]:
        if r["t"] - rows[i]["t"] > 1.0:
            return "walk on", None
        if r["behaviour"] == KICK:
            return "kick again", None
        if falling(r):
            return "fell", r["t"] - rows[i]["t"]
    return "run ended", None


def look(rows, i, end, at_look):
    """The row whose joints a kick starting at row i is classed by: the cycle before it (the table's first look),
    or with at_look its first row with vision (the second look) when it has one."""
    if at_look:
        k = next((k for k in range(i, len(rows) if end is None else end) if rows[k]["vis"]), None)
        if k is not None:
            return rows[k]
    return rows[i - 1]


def spans(rows, switch, at_look=False):
    """Per kick: (its first row, the first row after it or None while it runs to the end, the block the switch
    chose from the cycle before, or from its first look)."""
    a, b, deg = switch
    out = []
    for i in range(1, len(rows)):
        if rows[i]["behaviour"] != KICK or rows[i - 1]["behaviour"] == KICK:
            continue
        end = next((k for k in range(i, len(rows)) if rows[k]["behaviour"] != KICK), None)
        state = look(rows, i, end, at_look)["J"]
        out.append((i, end, 1 if state[a] - state[b] > deg else 2))
    return out


def kicks(rows, switch, at_look=False):
    """Per kick: (block, first, what followed its hand-back, seconds to a fall or None)."""
    out = []
    for i, end, block in spans(rows, switch, at_look):
        if end is None:
            what, dt = ("fell in the kick", None) if any(falling(r) for r in rows[i:]) else ("run ended", None)
        elif any(falling(r) for r in rows[i:end]):
            what, dt = "fell in the kick", None
        else:
            what, dt = after(rows, end)
        out.append((block, not out, what, dt))
    return out


def starts(rows, switch, planted, at_look=False):
    """Per kick: (kind, block, planted in front, lean at the start, where the lean first passed CALM: "in",
    "after" (before the next kick) or None)."""
    pa, pb, pdeg = planted
    past = next((i for i, r in enumerate(rows) if abs(r["g"]) > CALM or r["posture"] != 0), None)
    ks = [(i, len(rows) if end is None else end, block) for i, end, block in spans(rows, switch, at_look)]
    out = []
    for n, (i, end, block) in enumerate(ks):
        before = rows[i - 1]
        state = look(rows, i, end, at_look)
        if past is not None and past < i:
            break  # the fall began before this kick
        if n == 0:
            kind = "first"
        elif rows[i]["t"] - rows[ks[n - 1][1]]["t"] < CASCADE - 1e-6:
            kind = "cascade"
        else:
            kind = "later"
        nxt = ks[n + 1][0] if n + 1 < len(ks) else len(rows)
        where = None if past is None else "in" if past < end else "after" if past < nxt else None
        out.append((kind, block, state["J"][pa] - state["J"][pb] > pdeg, before["g"], where))
    return out


def handbacks(rows):
    """The state at each hand-back not already falling, with its outcome: (state, fell 0.1-1 s later) or the
    outcome None for a hand-back whose fall began within 0.1 s."""
    out = []
    for i in range(2, len(rows)):
        r = rows[i]
        if r["behaviour"] == KICK or rows[i - 1]["behaviour"] != KICK or abs(r["g"]) >= CALM:
            continue
        what, dt = after(rows, i)
        if what == "fell" and dt < 0.1:
            continue
        state = {"g": r["g"], "fz": r["fz"], "dfz": round(r["fz"] - rows[i - 2]["fz"], 3)}
        for name, j in LEG:
            state[name] = r["J"][j]
            state["d" + name] = r["J"][j] - rows[i - 1]["J"][j]
        out.append((state, what == "fell"))
    return out


def summarise(paths, switch, planted=(7, 11, 8), at_look=False):
    where = collections.Counter()
    by_start = collections.defaultdict(lambda: [0, 0, 0])
    by_kick = collections.Counter()
    states = {"up": [], "fell": []}
    trials = fell = 0
    for p in paths:
        rows = read(p)
        if not rows:
            continue
        trials += 1
        w = onset(rows)
        if w:
            fell += 1
            where[w] += 1
        for block, first, what, dt in kicks(rows, switch, at_look):
            if what == "fell":
                what = "fell %.1f-%.1f s after" % ((0, 0.2) if dt < 0.2 else (0.2, 0.4) if dt < 0.4 else (0.4, 1.0))
            by_kick["block %d %s: %s" % (block, "first" if first else "later", what)] += 1
        for kind, block, front, g, past in starts(rows, switch, planted, at_look):
            c = by_start["%s block %d %s%s" % (kind, block, "planted" if front else "not planted",
                                               ", lean 10+" if g >= 10 else "")]
            c[0] += 1
            c[1] += past == "in"
            c[2] += past == "after"
        for state, f in handbacks(rows):
            states["fell" if f else "up"].append(state)
    medians = {k: ({n: statistics.median(s[n] for s in v) for n in v[0]} if v else {}) for k, v in states.items()}
    return {"trials": trials, "fell": fell, "where": dict(sorted(where.items())), "kicks": dict(sorted(by_kick.items())),
            "handbacks": {k: len(v) for k, v in states.items()}, "medians": medians,
            "starts": {k: dict(zip(("kicks", "lean past 20 in it", "after it"), v)) for k, v in sorted(by_start.items())}}


def committed_switch(table=os.path.join(os.path.dirname(os.path.abspath(__file__)), "dovik_kick.csv")):
    """The committed table's first switch (A, B, degrees), so the tool follows the table when the switch moves; a
    late angle is left out, as the kicks are classed at their first look."""
    return make_dovik_kick.read_table(table)[1][0][:3]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("groups", nargs="+", help="a glob of runner logs per group")
    ap.add_argument("--switch", help="A,B,DEGREES: the table's switch (default the committed table's first)")
    ap.add_argument("--planted", default="7,11,8",
                    help="A,B,DEGREES: a right leg planted in front at a kick's start (default right hip less right "
                         "ankle above 8)")
    ap.add_argument("--at-look", action="store_true",
                    help="class each kick by its first row with vision, the table's second look")
    ap.add_argument("--json")
    a = ap.parse_args(argv)
    if a.switch is None:
        a.switch = "%d,%d,%g" % committed_switch()
    tests = []
    for opt in ("switch", "planted"):
        try:
            sa, sb, sd = getattr(a, opt).split(",")
            t = (int(sa), int(sb), float(sd))
            if not (2 <= t[0] <= 23 and 2 <= t[1] <= 23):
                raise ValueError
        except ValueError:
            ap.error("--%s needs A,B,DEGREES with joint ids 2..23" % opt)
        tests.append(t)
    switch, planted = tests
    out = {}
    for g in a.groups:
        paths = sorted(glob.glob(g))
        if not paths:
            print("dovik_handback: no file matches %s" % g, file=sys.stderr)
            return 2
        s = out[g] = summarise(paths, switch, planted, a.at_look)
        print("%s: %d trials, %d fell" % (g, s["trials"], s["fell"]))
        print("  falls begin: %s" % json.dumps(s["where"]))
        for k, v in s["kicks"].items():
            print("  %s %d" % (k, v))
        for k, v in s["starts"].items():
            print("  %s: %d kicks, lean past 20 in %d, after %d" % (k, v["kicks"], v["lean past 20 in it"],
                                                                    v["after it"]))
        for k in ("up", "fell"):
            m = s["medians"][k]
            print("  hand-backs then %s (%d): %s" % (k, s["handbacks"][k],
                                                     " ".join("%s=%g" % (n, round(v, 2)) for n, v in m.items())))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(out, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
