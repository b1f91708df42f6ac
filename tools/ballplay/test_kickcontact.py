"""kickcontact.py without a server: the contact is read in the torso's heading frame whatever the heading, from the
last sample before the kick moves the ball (not a trainer's placement, not before the kick), and the classes."""
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kickcontact  # noqa: E402

failures = []


def expect(cond, text):
    if not cond:
        failures.append(text)


def rows(heading, ahead=0.17, left=0.01, kick_at=3.2, jump_at=None, start=0.0, turn=0.0):
    """Feet rows every 0.02 s: torso at (-5.2, 0.1) facing `heading` degrees, the ball `ahead` of it and `left` of its
    line; the foot swings forward at 3.5 m/s from 0.1 m behind the torso from 3.1 s on, the ball leaves at kick_at;
    jump_at: the trainer moves the ball 1 m at that time; turn: the torso faced that much less (to the right) before
    1 s, as a re-step turns it."""
    h = math.radians(heading)
    fx, fy = math.cos(h), math.sin(h)
    tx, ty = -5.2, 0.1
    bx, by = tx + ahead * fx - left * fy, ty + ahead * fy + left * fx
    out = []
    for i in range(250):
        t = round(start + 0.02 * i, 2)
        f = -0.1 + 3.5 * max(0.0, t - 3.1)
        if jump_at is not None and t >= jump_at:
            bx += 0.0 if t > jump_at else 1.0
        mv = 6.0 * max(0.0, t - kick_at)
        g = h - math.radians(turn) if t < start + 1.0 else h
        out.append({"gt": t, "tx": tx, "ty": ty, "fx": math.cos(g), "fy": math.sin(g), "rx": tx + f * fx,
                    "ry": ty + f * fy, "rz": 0.03, "bx": bx + mv * fx, "by": by + mv * fy})
    return out


# heading, ball ahead, ball left of the torso's line, the re-step's turn: the foot ahead of the ball's centre is
# -(ahead - foot) and left of it -left, the same in every heading; at the start the ball lay where the turn puts it
for heading, ahead, left, turn in ((0, 0.17, 0.01, 0), (90, 0.19, -0.03, 0), (-135, 0.16, 0.04, 0), (180, 0.17, 0.0, 0),
                                   (30, 0.17, 0.05, 8), (-170, 0.18, 0.0, -12)):
    c = kickcontact.contact(rows(heading, ahead, left, turn=turn), 0.0)
    foot = -0.1 + 3.5 * 0.1   # at 3.2 s, the last sample before the ball moves
    T = math.radians(turn)
    expect(c is not None and abs(c["ball_ahead"] - ahead) < 1e-3 and abs(c["foot_left"] + left) < 1e-3
           and abs(c["foot_ahead"] - (foot - ahead)) < 1e-3 and abs(c["foot_speed"] - 3.5) < 0.01
           and abs(c["t"] - 3.2) < 1e-6 and abs(c["turn"] - turn) < 0.05
           and abs(c["start_ahead"] - (ahead * math.cos(T) - left * math.sin(T))) < 1e-3
           and abs(c["start_left"] - (ahead * math.sin(T) + left * math.cos(T))) < 1e-3,
           "heading %g, turn %g: %s" % (heading, turn, c))

# a trainer's jump of the ball is no kick; a move before the kick's start counts for nothing either
c = kickcontact.contact(rows(0, jump_at=1.0), 0.0)
expect(c is not None and abs(c["t"] - 3.2) < 1e-6, "the trainer's placement read as the contact: %s" % c)
expect(kickcontact.contact(rows(0, kick_at=3.2), 3.0) is None, "a ball moving within 0.5 s of the start read")
expect(kickcontact.contact(rows(0, kick_at=99.0), 0.0) is None, "a ball that never moved gave a contact")
expect(kickcontact.contact([], 0.0) is None, "no rows gave a contact")

# classes: the foot off the ball's side first, then the ball's distance, then the foot left
for c, cls in (({"foot_left": -0.03, "ball_ahead": 0.19}, "foot right of the ball"),
               ({"foot_left": 0.0, "ball_ahead": 0.18}, "ball far"),
               ({"foot_left": 0.04, "ball_ahead": 0.16}, "foot left of the ball"),
               ({"foot_left": 0.0, "ball_ahead": 0.165}, "near, centred"),
               (None, "no kick")):
    expect(kickcontact.category(c) == cls, "class of %s: %s" % (c, kickcontact.category(c)))

# the summary: per class, and the spread over every contact (a trial without a contact counts in neither)
trials = [dict(kickcontact.contact(rows(0, 0.17, left, turn=turn), 0.0), dist=7.0, vh=7.0, vz=2.0, **{"class": "x"})
          for left, turn in ((0.01, 4), (0.03, 8))] + [{"dist": 0.0, "vh": None, "vz": None, "class": "no kick"}]
s = kickcontact.summary(trials)
spread = s.get("spread (mean, sd)", {})
expect(s["x"]["n"] == 2 and s["no kick"]["n"] == 1 and spread.get("turn") == [6.0, 2.0]
       and spread.get("foot_left") == [-0.02, 0.01], "summary: %s" % s)

# the feet file: rows written before the game (no time) and broken rows are skipped, one row per game time
with tempfile.TemporaryDirectory() as tmp:
    p = os.path.join(tmp, "feet.csv")
    with open(p, "w") as fh:
        fh.write(",".join(kickcontact.COLUMNS) + "\n")
        fh.write("None,1,2,3,4,5,6,7,8,9\n")
        fh.write("0.04,1,2,3,4,5,6,7,8,9\n0.02,1,2,3,4,5,6,7,8,9\n0.04,1,2,3,4,5,6,7.5,8,9\n0.06,1,2\n")
    r = kickcontact.read_rows(p)
    expect([x["gt"] for x in r] == [0.02, 0.04] and r[1]["rz"] == 7.5, "feet rows read: %s" % r)
    log = os.path.join(tmp, "runner.log")
    with open(log, "w") as fh:
        fh.write("t=1 behaviour=walk game=3.0\nt=2 behaviour=oKick20RightRPFx game=3.2\n"
                 "t=3 behaviour=oKick20RightRPF posture=0 game=3.64\nt=4 behaviour=oKick20RightRPF game=3.66\n")
    expect(kickcontact.kick_start(log) == 3.64, "kick start: %s" % kickcontact.kick_start(log))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
