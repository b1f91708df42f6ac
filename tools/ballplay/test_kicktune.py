"""kicktune.py without a server: a strike lean that takes the standing hip past its stop is eased to the last lean
the generator accepts (the standing hip then sits at its stop), while other refusals still stop the candidate; and
the arm parameters at their defaults write the long kick's block as it was before they existed; a turned kick keeps
the kick's own slots; the ending can put the feet back under the hips; bad command lines and settings are refused
with a message."""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kicktune  # noqa: E402
import motiongen  # noqa: E402

failures = []


def expect(cond, text):
    if not cond:
        failures.append(text)


# The type-4 long kick's parameters (tools/movs/motions.txt, block "lk") with the torso leaning forward in the draw-back.
P = kicktune.defaults()
P.update(hz=0.24, rx=-0.03, ry=-0.09, ly=0.035, lx=0.0, land=0.2, onright=0.5, leftup=0.3, leftdown=0.2, shift=0.66,
         hold=0.64, lift=0.2, kick=0.16, retract=0.32, down=0.32, restep=1, joint=1, yawp=1, tyaw=14.0304, back=0.42, sy=0.0124, syaw=-2.5703, lean=5.0, twist=4.0,
         jh0=26.3, jk0=-90.4292, ja0=46.7257, jh1=67.8018, jk1=-61.5076, ja1=34.5127, jy1=-35.3888,
         bx=-0.2214, bz=0.086, bpitch=4.8066, byaw=-2.2261, sx=-0.09, sz=0.0946, spitch=1.177, cy=0.0181, rcy=0.0,
         ballx=0.2, bally=-0.04)
P = kicktune.snap(P)


def stance_hip_in_strike(directory):
    with open(os.path.join(directory, "movs", "type4", "kick", "oKick20RightRPF.xml")) as fh:
        kick = re.search(r'<slot name="KICK".*?</slot>', fh.read(), re.S).group(0)
    return float(re.search(r'id="&lleg3;" angle="([-\d.]+)"', kick).group(1))


# (strike lean change asked, the change expected: None = unchanged)
for asked, want in [(-25.0, None), (-33.0, -30.0)]:
    with tempfile.TemporaryDirectory() as d:
        got = kicktune.eased("long", dict(P, dlean=asked), d)
        expect(got == (asked if want is None else want), "lean change %g eased to %g, not %s" % (asked, got, want))
        hip = stance_hip_in_strike(d)
        expect(hip >= -25.0 and (want is None or hip < -24.0),
               "lean change %g: standing hip %g in the strike, not %s" % (asked, hip,
                                                                          "within its range" if want is None
                                                                          else "at its stop (-25)"))

# Another refusal in the same slot (the kicking hip past its range) is no case for easing.
with tempfile.TemporaryDirectory() as d:
    try:
        kicktune.eased("long", dict(P, jh1=105.0, dlean=-33.0), d)
        expect(False, "a kicking hip past its range was generated")
    except motiongen.DescError as exc:
        expect("rleg3" in str(exc), "unexpected refusal: %s" % exc)

# Arms at their defaults: the draw-back and strike keep the counter-swing the kicks were tuned with.
lines = kicktune.block("long", dict(P, dlean=-25.0)).split("\n")
back = [ln for ln in lines if ln.startswith("pose lkBack ")][0]
strike = [ln for ln in lines if ln.startswith("pose lkStrike ")][0]
expect(" larm1=-60 rarm1=-110 " in back and " larm1=-110 rarm1=-60 " in strike, "arms moved: %s / %s" % (back, strike))



def slot_angles(directory, slot):
    with open(os.path.join(directory, "movs", "type4", "kick", "oKick20RightRPF.xml")) as fh:
        body = re.search(r'<slot name="%s".*?</slot>' % slot, fh.read(), re.S).group(0)
    return re.findall(r'angle="([-\d.]+)"', body)


# The turned kick (kturn): the left foot steps down turned out, and once the torso has turned onto it in the lift the
# kick's own slots are what they were (the same joint angles: the ball is where they were made for); only the
# stance before the lift changes. No turn writes the block as before, whatever kdx and kdy say.
turned = {}
for extra in ({}, {"kturn": 8.0, "kdx": -0.004, "kdy": 0.0016}):
    with tempfile.TemporaryDirectory() as d:
        kicktune.generate("long", dict(P, dlean=-20.0, **extra), d)
        turned[bool(extra)] = {slot: slot_angles(d, slot) for slot in ("shift", "lift", "back", "KICK", "retract",
                                                                       "down")}
for slot in ("lift", "back", "KICK", "retract", "down"):
    expect(turned[True][slot] == turned[False][slot], "the turn changed the kick's slot %s" % slot)
expect(turned[True]["shift"] != turned[False]["shift"], "the turn left the stance before the lift as it was")
expect(kicktune.block("long", dict(P, kdx=0.004, kdy=-0.002)) == kicktune.block("long", P),
       "kdx/kdy without a turn changed the block")

# The ending: with ex = -lx the kick settles with the feet under the hips, as a stance without the step forward
# does, so the walk that follows starts from its own stance; ex 0 keeps the feet forward.
ends = {}
for lx, ex in [(0.0, 0.0), (0.02, -0.02), (0.02, 0.0)]:
    with tempfile.TemporaryDirectory() as d:
        kicktune.generate("long", dict(P, dlean=-20.0, lx=lx, ex=ex), d)
        ends[lx, ex] = slot_angles(d, "settle")
expect(ends[0.02, -0.02] == ends[0.0, 0.0], "feet not back under the hips: %s" % ends[0.02, -0.02])
expect(ends[0.02, 0.0] != ends[0.0, 0.0], "the step forward left no trace in the settle")

# The standing leg's strike targets (stand): each given angle replaces the solved one in the strike and nothing else
# changes; the start values are what type 2's strike solves to, so they write its kick unchanged.
with tempfile.TemporaryDirectory() as d:
    kicktune.generate("long2", dict(P, dlean=-20.0, lx=0.02, sy=0.03), d)
    with open(os.path.join(d, "movs", "type2", "kick", "oKick20RightRPF.xml")) as fh:
        solved = fh.read()
for change in [{}, {"lh1": -10.0}, {"lk1": -44.0, "la1": 30.0}]:
    with tempfile.TemporaryDirectory() as d:
        kicktune.generate("long2", dict(P, dlean=-20.0, lx=0.02, sy=0.03, stand=1, **change), d)
        with open(os.path.join(d, "movs", "type2", "kick", "oKick20RightRPF.xml")) as fh:
            got = fh.read()
    want = solved
    kick = re.search(r'<slot name="KICK".*?</slot>', want, re.S).group(0)
    new_kick = kick
    for name, joint in (("lh1", "lleg3"), ("lk1", "lleg4"), ("la1", "lleg5")):
        if name in change:
            new_kick = re.sub(r'(id="&%s;" angle=")[-\d.]+' % joint, r"\g<1>%s" % motiongen.fmt(change[name]),
                              new_kick)
    want = want.replace(kick, new_kick)
    expect(got == want, "standing leg targets %s: the file differs elsewhere or keeps the solved angle" % change)


# comx: the balance puts the centre of mass that far ahead of the standing sole's centre (torso upright here).
def com_ahead(comx):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as fh:
        fh.write("pose a hip=(0,0,0.24) lfoot=(0,0.035,0.05) rfoot=(0.05,-0.055,0.08) balance=left comy=0.01"
                 " comx=%g\n" % comx)
    try:
        gen = motiongen.Generator()
        gen.read(fh.name, "comx")
        body = motiongen.R.Body(gen.model.resolve("a", motiongen.Context(), "comx"))
    finally:
        os.unlink(fh.name)
    sole = motiongen.R.vadd(body.parts["lfoot"][1], motiongen.R.mvec(body.parts["lfoot"][0],
                                                                     (motiongen.R.ANKLE_TO_FOOT_X, 0, 0)))
    return body.com()[0] - sole[0]


for comx in (0.02, -0.015):
    moved = com_ahead(comx) - com_ahead(0.0)
    expect(abs(moved - comx) < 0.001, "comx %g moved the centre of mass %.4f m forward" % (comx, moved))

# A search from a tuned kick takes smaller steps: KICK_STEP_SCALE scales every searched step, nothing else.
r = subprocess.run([sys.executable, "-c", "import kicktune, json; print(json.dumps(kicktune.PARAMS))"],
                   capture_output=True, text=True, cwd=os.path.dirname(os.path.abspath(__file__)),
                   env=dict(os.environ, KICK="long0", KICK_PARAMS="jh1,sy", KICK_STEP_SCALE="0.5"))
scaled = json.loads(r.stdout) if r.returncode == 0 else []
plain = {q["name"]: q for q in kicktune.COMMON}
expect([q["name"] for q in scaled] == ["sy", "jh1"]
       and all(abs(q["step"] - 0.5 * plain[q["name"]]["step"]) < 1e-12
               and (q["low"], q["high"]) == (plain[q["name"]]["low"], plain[q["name"]]["high"]) for q in scaled),
       "KICK_STEP_SCALE=0.5: %r %s" % (scaled, r.stderr[-200:]))

# Bad command lines and settings end with a message, not a traceback: (arguments, environment, words of the message).
for args, env, says in [(["write", "nosuchkick", "/tmp/x"], {}, "kicktune.py write KICK DIR"),
                        (["write", "long0"], {}, "kicktune.py write KICK DIR"),
                        (["try", "nosuchkick"], {}, "kicktune.py try KICK"),
                        (["block", "long0", "nosuch=1"], {}, "unknown parameter nosuch"),
                        (["block", "long0"], {"KICK": "long9"}, "KICK must be one of"),
                        (["block", "long0"], {"KICK_PLACES": "8x"}, "must be whole numbers"),
                        (["block", "long0"], {"KICK_SEED_EVERY": "-1"}, "must not be negative"),
                        (["block", "long0"], {"KICK_STEP_SCALE": "half"}, "KICK_STEP_SCALE must be a number"),
                        (["block", "long0"], {"KICK_STEP_SCALE": "0"}, "must be above 0"),
                        (["try", "long0", "--jobs"], {}, "bad or missing value for --jobs"),
                        (["try", "long0", "--n", "x"], {}, "bad or missing value for --n"),
                        (["block", "long0", "sy=wide"], {}, "bad or missing value for sy=wide"),
                        (["try", "long0", "--jobs", "0"], {}, "must be at least 1")]:
    r = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "kicktune.py")] + args,
                       capture_output=True, text=True, env=dict(os.environ, **env))
    out = r.stdout + r.stderr
    expect(r.returncode != 0 and says in out and "Traceback" not in out,
           "%s %s: exit %d, %r" % (args, env, r.returncode, out[-200:]))

print("kicktune: easing of the strike lean, the arms' defaults, the standing leg's strike targets, comx, the step "
      "scale and bad command lines checked")
for text in failures:
    print("FAILED: %s" % text)
sys.exit(1 if failures else 0)
