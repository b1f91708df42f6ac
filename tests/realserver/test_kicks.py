"""The field player's kicks with the behaviour runner: the approach to a ball placed 0.6 m ahead, the stance, the
walk-kick steps and the closing kick, once per kick family and robot type (the long kick, and the medium pass with
its type-2 form). The robot must stay up, the ball must travel and go the way it was aimed; the thresholds sit below
the spread measured over ten trials each (tools/ballplay/kicktune.py; data/README.md: 1.6-2.8 m, direction errors
up to 21 degrees). A kick may still fall or graze the ball now and then (type 0's long kick fell once in 26), so one
of the six trials may fall, one may miss its ball floor and one may go wide: kicks that tip the kicker over, miss or
go wide as a rule fail. Type 4's kick out of the walk (`dovik`) runs three times, one kick a trial (`--kick-once`):
from this straight approach it kept the robot up in 47 of 48 trials and moved the ball 1.2-4.8 m within 18 degrees
in all (868 of 947 up from tools/nets/dovik_measure.py's wider starts), so at most one of the three may fall and one
must move the ball a metre within the aim's 30 degrees."""
import concurrent.futures
import math
import os
import sys
import tempfile

import realserver as rs

# Whether the ball lay at its place when the approach set off is read as the kick comparisons read it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "ballplay"))
import kickcompare  # noqa: E402

BALL = (-5.0, 0.0)
TARGET = (10.0, 0.0)
SECONDS = 16
# (runner kick, robot type, least ball travel in m). The long kick of types 0 and 4 carried at least 2.91 and 3.35 m
# in 66 and 36 runner trials (none under 2 m; type 0 used to glance off the ball in about one kick in seven); type
# 2's fell under 1 m once in 50.
CASES = [(name, rtype, 2.0 if name == "slow-long" and rtype != 2 else 1.0)
         for name in ("slow-long", "pass-medium") for rtype in (0, 2, 4)]
WIDE = 30  # degrees off the aim
DOVIK_RUNS = 3
DOVIK_LEAST = 1.0


def kick(case):
    """The trial's result, with "in_place": whether the ball lay at its place when the approach set off. The server
    applies the trainer's placement after a wall-clock delay, seconds into a sync-mode game on a busy machine, or
    not at all; the approach then heads for the ball's old place on the centre spot and the robot never kicks
    (0.00 m), or a ball left there reads as a kick. Such a trial is run again."""
    name, rtype, _ = case
    runner = rs.player(1, rtype, team="Runner", name="runner",
                       extra="-b %g %g 0 --wait-play-on --kick %s %g %g --seconds %d%s"
                       % (BALL[0] - 0.6, BALL[1], name, TARGET[0], TARGET[1], SECONDS,
                          " --kick-once" if name == "dovik" else ""))
    with tempfile.TemporaryDirectory(prefix="kicks-") as tmp:
        trace = os.path.join(tmp, "trace.csv")

        def in_place(result):
            # Each run's own trace: read once, then gone, so a run that wrote none is never judged by another's.
            result["in_place"] = os.path.exists(trace) and kickcompare.ball_placed(kickcompare.ball_rows(trace), BALL)
            if os.path.exists(trace):
                os.remove(trace)
            return result["in_place"]

        return rs.run_trial("t-kicks", [runner], SECONDS + 2, kickoff="Left", soccer_vars=["NotStandingMaxTime=1000"],
                            extra=["--cmd", "(ball (pos %g %g 0.042) (vel 0 0 0))" % BALL, "--trace", trace],
                            usable=in_place)


def outcome(what, result):
    """The runner's player, how far (m) and which way (deg) the ball went from its place; None (a failed check) when
    the ball was not in place."""
    p = result["players"][0]
    checks.expect(p["connected"], "%s: the runner's robot did not connect" % what)
    if not result.get("in_place"):
        checks.expect(False, "%s: the ball did not lie at its place when the approach set off in three trials" % what)
        return None
    final = result["ball"]["final_pos"]
    return (p, math.hypot(final[0] - BALL[0], final[1] - BALL[1]),
            math.degrees(math.atan2(final[1] - BALL[1], final[0] - BALL[0])))


def shown(dist, heading, p):
    return "%.2f m %+.0f deg%s" % (dist, heading, "" if p["falls"] == 0 else " fell")


rs.require_server()
checks = rs.Checks("realserver_kicks")
with concurrent.futures.ThreadPoolExecutor(2) as pool:
    results = list(pool.map(kick, CASES + [("dovik", 4, DOVIK_LEAST)] * DOVIK_RUNS))
dovik_results = results[len(CASES):]
lines = []
fell, short, wide = [], [], []
for (name, rtype, least), result in zip(CASES, results):
    what = "%s type %d" % (name, rtype)
    seen = outcome(what, result)
    if seen is None:
        continue
    p, dist, heading = seen
    if p["falls"] != 0:
        fell.append("%s at %s s" % (what, p.get("fall_times")))
    if dist < least:
        short.append("%s %.2f m (floor %.1f m)" % (what, dist, least))
    elif abs(heading) > WIDE:
        wide.append("%s %+.0f deg" % (what, heading))
    lines.append("%s %s" % (what, shown(dist, heading, p)))
checks.expect(len(fell) <= 1, "%d of %d kicks fell, at most 1: %s" % (len(fell), len(CASES), "; ".join(fell)))
checks.expect(len(short) <= 1, "%d of %d balls moved less than their floor, at most 1: %s"
              % (len(short), len(CASES), "; ".join(short)))
checks.expect(len(wide) <= 1, "%d of %d kicks went more than %d degrees off the aim, at most 1: %s"
              % (len(wide), len(CASES), WIDE, "; ".join(wide)))
dovik_fell, dovik_good, dovik_lines = 0, 0, []
for result in dovik_results:
    seen = outcome("dovik", result)
    if seen is None:
        continue
    p, dist, heading = seen
    dovik_fell += p["falls"] != 0
    dovik_good += dist >= DOVIK_LEAST and abs(heading) <= WIDE
    dovik_lines.append(shown(dist, heading, p))
checks.expect(dovik_fell <= 1, "dovik: %d of %d one-kick trials fell, at most 1: %s"
              % (dovik_fell, DOVIK_RUNS, "; ".join(dovik_lines)))
checks.expect(dovik_good >= 1, "dovik: no trial of %d moved the ball %.1f m within %d degrees of the aim: %s"
              % (DOVIK_RUNS, DOVIK_LEAST, WIDE, "; ".join(dovik_lines)))
lines.append("dovik type 4 one kick: %s" % ", ".join(dovik_lines))
checks.finish("; ".join(lines))
