"""Tuning problem (tools/tune/tune.py) of types 0 and 2's long kick in raw joint space: every leg joint and both
shoulders of the draw-back ("back") and strike ("KICK") slots, and their durations, moved from the committed file.

kicktune.py searches the kick through the generator's placements (feet, lean, centre of mass), whose checks hold
every keyframe statically over the standing sole; here nothing but the joint ranges bounds a candidate, so the
server alone decides whether a dynamic strike stays up. Both types play one file (they differ only in the ankles'
speed limits), so each evaluation kicks with both, from seeded approach placements (kickcompare.py's), scored as
kicktune.py scores them.

    RAWKICK_PLACES=4 RAWKICK_SEED=1 RAWKICK_SEED_EVERY=16 RAWKICK_STEP=0.5 \\
        /usr/bin/python3 tools/tune/tune.py tools/ballplay/rawkicktune.py --jobs 8 --popsize 16 --evals 800
    python3 tools/ballplay/rawkicktune.py write DIR [name=value ...]     (the candidate's files, for --data-dir)
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "robot_models"))
import kicktune  # noqa: E402
import motiongen  # noqa: E402  (the generator's number format, so an unmoved file stays byte for byte)
from nao_body import JOINTS  # noqa: E402

NAME = "rawkick"
KEY = "movs/type%d/kick/oKick20RightRPF.xml"
TYPES = (0, 2)
BASE_FILE = os.environ.get("RAWKICK_BASE") or os.path.join(ROOT, "data", KEY % 2)
SLOTS = ("back", "KICK")
MOVED = list(range(2, 16))          # leg joints and the shoulders' pitch
ENTITY = {v[0]: k for k, v in JOINTS.items()}

try:
    PLACES = int(os.environ.get("RAWKICK_PLACES", "4"))
    PLACE_SEED = int(os.environ.get("RAWKICK_SEED", "1"))
    SEED_EVERY = int(os.environ.get("RAWKICK_SEED_EVERY", "16"))
    # degrees a step unit: the kick lies on a narrow ridge
    ANGLE_STEP = float(os.environ.get("RAWKICK_STEP", "0.5"))
except ValueError:
    raise SystemExit("RAWKICK_PLACES, RAWKICK_SEED and RAWKICK_SEED_EVERY must be whole numbers, "
                     "RAWKICK_STEP a number")
if PLACES < 1 or SEED_EVERY < 0 or not 0 < ANGLE_STEP <= 10:
    raise SystemExit("RAWKICK_PLACES must be at least 1, RAWKICK_SEED_EVERY not negative, RAWKICK_STEP in (0, 10]")

SLOT_RE = re.compile(r'(<slot name="([^"]+)" delta=")([0-9.]+)(">)(.*?)(</slot>)', re.S)
MOVE_RE = re.compile(r'(<move id="&([a-z0-9]+);" angle=")(-?[0-9.]+)("/>)')


def read_base(path=BASE_FILE):
    with open(path, encoding="latin-1") as fh:
        text = fh.read()
    slots = {}
    for m in SLOT_RE.finditer(text):
        slots[m.group(2)] = (float(m.group(3)), {ENTITY[j]: float(a) for _, j, a, _ in MOVE_RE.findall(m.group(5))})
    for s in SLOTS:
        if s not in slots or not all(j in slots[s][1] for j in MOVED):
            raise SystemExit("%s: slot %s with joints %s expected" % (path, s, MOVED))
    return text, slots


BASE_TEXT, BASE_SLOTS = read_base()
PARAMS = []
for _s in SLOTS:
    PARAMS.append({"name": "%s_t" % _s, "start": BASE_SLOTS[_s][0], "step": 0.02, "low": 0.04, "high": 0.8})
    for _j in MOVED:
        lo, hi = JOINTS[_j][2], JOINTS[_j][3]
        a = BASE_SLOTS[_s][1][_j]
        PARAMS.append({"name": "%s_%d" % (_s, _j), "start": a, "step": ANGLE_STEP, "low": min(lo, a),
                       "high": max(hi, a)})


def render(params):
    """The kick file's text with the candidate's slots."""
    def slot(m):
        name = m.group(2)
        if name not in SLOTS:
            return m.group(0)
        delta = max(0.02, round(params["%s_t" % name] / 0.02) * 0.02)

        def move(mm):
            j = ENTITY[mm.group(2)]
            if j not in MOVED:
                return mm.group(0)
            lo, hi = JOINTS[j][2], JOINTS[j][3]
            a = min(max(params["%s_%d" % (name, j)], lo), hi)
            return "%s%s%s" % (mm.group(1), motiongen.fmt(a), mm.group(4))
        return "%s%s%s%s%s" % (m.group(1), motiongen.fmt(delta), m.group(4),
                               MOVE_RE.sub(move, m.group(5)), m.group(6))
    return SLOT_RE.sub(slot, BASE_TEXT)


def write(params, directory):
    p = {q["name"]: q["start"] for q in PARAMS}
    p.update(params)
    text = render(p)
    for t in TYPES:
        dest = os.path.join(directory, KEY % t)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        with open(dest, "w", encoding="latin-1") as fh:
            fh.write(text)


def evaluate(directory, ctx):
    seed = kicktune.placement_seed(PLACE_SEED, SEED_EVERY, ctx.index)
    score, details = kicktune.seeded_trials("%s:%s" % (ctx.program("runner"), directory), TYPES, PLACES, seed,
                                            ctx.netns, play_on_after=True)
    return score, {"trials": details}


def main(argv):
    if len(argv) >= 2 and argv[0] == "write":
        params = {}
        for w in argv[2:]:
            k, _, v = w.partition("=")
            if k not in {q["name"] for q in PARAMS}:
                raise SystemExit("unknown parameter %s" % k)
            try:
                params[k] = float(v)
            except ValueError:
                raise SystemExit("%s: %r is not a number" % (k, v))
        write(params, argv[1])
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
