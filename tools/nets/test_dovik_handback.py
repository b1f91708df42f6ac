"""The kick log reader on made-up runner logs: where a fall begins against the kicks, which block each kick
started in and what followed its hand-back, the hand-back state's outcome, and lines it must skip."""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks  # noqa: E402
import dovik_handback as hb  # noqa: E402

failures, expect = checks.collector()


def line(t, behaviour, g=5, posture=0, rhip=30, rknee=-60, rankle=40, phase="run", vis=0):
    joints = [0] * 22
    joints[7 - 2], joints[9 - 2], joints[11 - 2] = rhip, rknee, rankle
    return ("t=%.2f run=1.00 phase=%s behaviour=%s posture=%d fz=-0.10 lz=0.00 g=%d acc=0.0,0.0,9.8 game=1.00 "
            "J=%s, W=0.020,0.140,0.000,11,0.000,0.000,0.000,0.000 dstep=7 vis=%d"
            % (t, phase, behaviour, posture, g, ",".join(str(v) for v in joints), vis))


WALK, KICK = "SKILL_OMNI_WALK_ZMP", hb.KICK


def trial(events, t0=10.0):
    """Lines from (behaviour, cycles, options) runs, 0.02 s a cycle."""
    out, t = [], t0
    for behaviour, cycles, opts in events:
        for _ in range(cycles):
            out.append(line(t, behaviour, **opts))
            t += 0.02
    return out


STRIKE = {"rhip": 60, "rknee": -60}  # 120 past the committed switch's 108: the strike block
STEP = {"rhip": 30, "rknee": -60}    # 90: the walk-step block
LEANING = {"g": 35}

# (name, events, where the fall begins, [(block, first, what)] per kick)
CASES = [
    ("stays up", [(WALK, 10, STRIKE), (KICK, 8, {}), (WALK, 60, {})],
     None, [(1, True, "walk on")]),
    ("falls in the walk's first single-support step",
     [(WALK, 10, STEP), (KICK, 8, {}), (WALK, 15, {}), (WALK, 5, LEANING)],
     "walk 0.2-0.4 s after", [(2, True, "fell")]),
    ("a cascade, then a fall in the second kick",
     [(WALK, 10, STEP), (KICK, 8, {}), (WALK, 1, STRIKE), (KICK, 4, {}), (KICK, 4, LEANING)],
     "in a kick", [(2, True, "kick again"), (1, False, "fell in the kick")]),
    ("timed from the last hand-back", [(WALK, 10, STRIKE), (KICK, 8, {}), (WALK, 60, STEP), (KICK, 8, {}),
                                       (WALK, 15, {}), (WALK, 5, LEANING)],
     "walk 0.2-0.4 s after", [(1, True, "walk on"), (2, False, "fell")]),
    ("falls before any kick", [(WALK, 5, {}), (WALK, 3, {"posture": 7})], "before any kick", []),
    ("a fall 1 s after the hand-back is the walk's", [(WALK, 3, STRIKE), (KICK, 8, {}), (WALK, 60, {}),
                                                      (WALK, 2, LEANING)],
     "walk 1 s+ after", [(1, True, "walk on")]),
]

for name, events, where, want in CASES:
    rows = [hb.parse(x) for x in trial(events)]
    expect(all(rows), "%s: every made-up line parses" % name)
    expect(hb.onset(rows) == where, "%s: fall begins %r, want %r" % (name, hb.onset(rows), where))
    got = [(b, f, w) for b, f, w, _ in hb.kicks(rows, (7, 9, 112))]
    expect(got == want, "%s: kicks %r, want %r" % (name, got, want))

# how each kick started and where the lean first passed 20 degrees: (name, events, [(kind, block, planted, lean,
# where)] per kick)
PLANTED = {"rhip": 55, "rknee": -66, "rankle": 24}  # the strike's landing: 121 reads as lifted, hip 31 above ankle
SWINGING = {"rhip": 60, "rknee": -60, "rankle": 70}
TIPPING = {"g": 25}
START_CASES = [
    ("a strike from a leg swinging, a fall after it",
     [(WALK, 10, SWINGING), (KICK, 8, {}), (WALK, 10, {}), (WALK, 5, TIPPING)],
     [("first", 1, False, 5, "after")]),
    ("a cascade: restarted one cycle after the hand-back, the leg planted and leaning, past 20 in it",
     [(WALK, 10, STEP), (KICK, 8, {}), (WALK, 1, dict(PLANTED, g=12)), (KICK, 3, {}), (KICK, 5, TIPPING)],
     [("first", 2, False, 5, None), ("cascade", 1, True, 12, "in")]),
    ("one walk cycle too many for a cascade; a kick after the lean passed 20 is not listed",
     [(WALK, 10, STEP), (KICK, 8, {}), (WALK, 5, PLANTED), (KICK, 8, TIPPING), (WALK, 1, PLANTED), (KICK, 8, {})],
     [("first", 2, False, 5, None), ("later", 1, True, 5, "in")]),
    ("a lean past 20 in the walk after the next kick is not this kick's",
     [(WALK, 10, SWINGING), (KICK, 8, {}), (WALK, 60, STEP), (KICK, 8, {}), (WALK, 5, {}), (WALK, 3, TIPPING)],
     [("first", 1, False, 5, None), ("later", 2, False, 5, "after")]),
    ("a posture other than upright counts as the lean past 20",
     [(WALK, 10, PLANTED), (KICK, 4, {}), (KICK, 4, {"g": 3, "posture": 7})],
     [("first", 1, True, 5, "in")]),
]
for name, events, want in START_CASES:
    rows = [hb.parse(x) for x in trial(events)]
    got = hb.starts(rows, (7, 9, 112), (7, 11, 8))
    expect(got == want, "%s: starts %r, want %r" % (name, got, want))

# classed at the table's second look (--at-look): the cycle before (the first look) reads a planted leg as lifted
# (121), the first row with vision in the kick a straightened knee (102, planted still); a kick without vision keeps
# the cycle before. (name, events, [(block, planted)] from the cycle before, the same at the second look)
STRAIGHTENED = {"rhip": 54, "rknee": -48, "rankle": 13}
LOOK_CASES = [
    ("the knee straightened by the second look",
     [(WALK, 10, PLANTED), (KICK, 2, PLANTED), (KICK, 1, dict(STRAIGHTENED, vis=1)), (KICK, 5, {})],
     [(1, True)], [(2, True)]),
    ("the look is the first row with vision, not a later one",
     [(WALK, 10, STEP), (KICK, 2, {}), (KICK, 1, dict(SWINGING, vis=1)), (KICK, 2, {}),
      (KICK, 1, dict(STEP, vis=1)), (KICK, 2, {})],
     [(2, False)], [(1, False)]),
    ("a kick without vision: the cycle before", [(WALK, 10, PLANTED), (KICK, 8, STRAIGHTENED)], [(1, True)],
     [(1, True)]),
]
for name, events, before, at_look in LOOK_CASES:
    rows = [hb.parse(x) for x in trial(events)]
    for flag, want in ((False, before), (True, at_look)):
        got = [(b, p) for _, b, p, _, _ in hb.starts(rows, (7, 9, 112), (7, 11, 8), flag)]
        expect(got == want, "%s (at look %s): %r, want %r" % (name, flag, got, want))
        got = [b for b, _, _, _ in hb.kicks(rows, (7, 9, 112), flag)]
        expect(got == [b for b, _ in want], "%s (at look %s): kicks' blocks %r" % (name, flag, got))

# a fall 0.3 s after the hand-back is timed from the hand-back, not from the kick's start
rows = [hb.parse(x) for x in trial([(WALK, 10, STEP), (KICK, 8, {}), (WALK, 15, {}), (WALK, 5, LEANING)])]
(_, _, _, dt), = hb.kicks(rows, (7, 9, 112))
expect(abs(dt - 0.30) < 1e-6, "the fall comes 0.30 s after the hand-back, not %r" % dt)

# hand-back states: one that stays up, one that falls 0.3 s later; one falling within 0.1 s and one handed back
# already leaning are left out
rows = [hb.parse(x) for x in trial([(WALK, 10, STRIKE), (KICK, 8, {}), (WALK, 60, {}),
                                    (WALK, 10, STRIKE), (KICK, 8, {}), (WALK, 15, {}), (WALK, 5, LEANING)])]
outcomes = [f for _, f in hb.handbacks(rows)]
expect(outcomes == [False, True], "hand-backs up then fell: %r" % outcomes)
rows = [hb.parse(x) for x in trial([(WALK, 10, STRIKE), (KICK, 8, {}), (WALK, 2, {}), (WALK, 5, LEANING)])]
expect(hb.handbacks(rows) == [], "a hand-back falling within 0.1 s is left out")
rows = [hb.parse(x) for x in trial([(WALK, 10, STRIKE), (KICK, 8, LEANING), (WALK, 5, LEANING)])]
expect(hb.handbacks(rows) == [], "a hand-back already leaning is left out")

# lines to skip: the stand phase, a log without joints, a cut line, a joint list one short, text for a number
good = line(10.0, WALK)
BAD = [line(10.0, WALK, phase="stand"), good.split(" J=")[0], good[:len(good) // 2],
       good.replace("J=0,", "J=", 1), good.replace("fz=-0.10", "fz=-0.1x")]
for b in BAD:
    expect(hb.parse(b) is None, "skipped: %s" % b)

# a group of files: a file of garbage counts no trial, the summary keeps the rest
with tempfile.TemporaryDirectory(prefix="dovik-handback-test-") as d:
    with open(os.path.join(d, "a-1.log"), "w") as f:
        f.write("\n".join(trial(CASES[1][1])) + "\n")
    with open(os.path.join(d, "a-2.log"), "w") as f:
        f.write("summary ran=kick\n\x00\x01 not a log\n")
    s = hb.summarise(sorted([os.path.join(d, "a-1.log"), os.path.join(d, "a-2.log")]), (7, 9, 112))
    expect(s["trials"] == 1 and s["fell"] == 1, "summary counts the parsed trial only: %r" % s)
    expect(s["where"] == {"walk 0.2-0.4 s after": 1}, "summary's onset: %r" % s["where"])
    expect(s["kicks"] == {"block 2 first: fell 0.2-0.4 s after": 1}, "summary's kicks: %r" % s["kicks"])
    expect(s["starts"] == {"first block 2 not planted": {"kicks": 1, "lean past 20 in it": 0, "after it": 1}},
           "summary's starts: %r" % s["starts"])
    expect(hb.main([os.path.join(d, "none-*.log")]) == 2, "a pattern matching nothing is an error")
    # a malformed test on the command line is a usage error, not a traceback
    for opt, bad in (("--planted", "7,11"), ("--planted", "7,30,8"), ("--switch", "7,x,112")):
        try:
            hb.main([opt, bad, os.path.join(d, "a-1.log")])
            expect(False, "%s %s accepted" % (opt, bad))
        except SystemExit as e:
            expect(e.code == 2, "%s %s: exit %r" % (opt, bad, e.code))

# the default switch follows the table's first switch, its early angle when it has a late one too
with tempfile.TemporaryDirectory(prefix="dovik-handback-table-") as d:
    with open(os.path.join(HERE, "dovik_kick.csv")) as f:
        text = f.read()
    path = os.path.join(d, "late.csv")
    with open(path, "w") as f:
        f.write(text.replace("switch,7,9,108\n", "switch,7,9,104,96\n"))
    expect(hb.committed_switch(path) == (7, 9, 104.0), "a late angle: switch %r" % (hb.committed_switch(path),))

sys.exit(checks.report(failures))
