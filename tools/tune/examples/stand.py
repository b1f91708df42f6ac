"""Toy problem of the tuning driver: a standing pose, the stance of movs/test/RotatePrepare.xml with
both ankle pitches offset, held by the behaviour runner for 10 s of BeforeKickOff. Score: seconds
upright plus the final torso up-vector z (0 to 1, the tie-breaker between poses that stand). The
start offset tips the robot over; a search should bring it back near the stance.

    /usr/bin/python3 tools/tune/tune.py tools/tune/examples/stand.py --evals 16 --jobs 4
"""
import os
import re

NAME = "stand"
PARAMS = [{"name": "ankle_offset", "start": 20.0, "step": 8.0, "low": -45.0, "high": 45.0}]
SOURCE = "data/movs/test/RotatePrepare.xml"
KEY = "movs/tune/Stand.xml"
SECONDS = 10
ANKLES = re.compile(r'(<move id="&[lr]leg5;" angle=")(-?[0-9.]+)(")')


def write(params, directory):
    here = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    with open(os.path.join(here, SOURCE)) as f:
        text = f.read()
    text, n = ANKLES.subn(lambda m: "%s%.2f%s" % (m.group(1), float(m.group(2)) + params["ankle_offset"],
                                                  m.group(3)), text)
    if n != 2:
        raise ValueError("%s: expected two ankle pitch moves, found %d" % (SOURCE, n))
    path = os.path.join(directory, KEY)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text.replace('name="RotatePrepare"', 'name="TuneStand"'))


def evaluate(directory, ctx):
    runner = "%s -h 127.0.0.1 -p 3100 -u 1 -r 0 --data-dir %s --behaviour %s --seconds %d" % (
        ctx.program("runner"), directory, KEY, SECONDS + 5)
    result = ctx.run_trial([runner], SECONDS, run_dir=os.path.join(directory, "trial"))
    p = result["players"][0]
    if not p["connected"]:
        raise RuntimeError("runner did not connect: %s" % result["errors"])
    up_z = p.get("final_up_z") or 0.0
    return p["seconds_upright"] + max(0.0, up_z), {"falls": p["falls"], "upright_s": p["seconds_upright"],
                                                  "final_up_z": up_z}
