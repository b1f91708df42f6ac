"""fallcause.py on made-up games: the cause skips what the fall reaction started and names a running motion by the
decision that started it; falls are matched to the behaviour trace by game time, the keeper is left out, the
scene gives what was near and referee moves; broken input is skipped, never fatal."""
import contextlib
import io
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fallcause  # noqa: E402

failures = []


def expect(cond, text):
    if not cond:
        failures.append(text)


def rows(*spans):
    """Behaviour rows every 0.02 s from (start, end, behaviour, decision, origin) spans."""
    out = []
    for t0, t1, b, d, o in spans:
        for i in range(int(round((t1 - t0) / 0.02))):
            out.append((round(t0 + 0.02 * i, 2), b, d, o))
    return out


WALK = "SKILL_OMNI_WALK_ZMP"
for name, trace, want in [
    ("the reaction's zero pose is not the cause",
     rows((8, 9.8, WALK, "push", "position"), (9.8, 10.01, "ZeroPosition", "falling", "falling")), WALK + "/push"),
    ("a kick file running on is named by the decision that started it",
     rows((8, 9, WALK, "long-kick", "position"), (9, 10.01, "oKick20RightRPF", "busy", "long-kick")),
     "oKick20RightRPF/long-kick"),
    ("a get-up that falls again is what ran",
     rows((8, 10.01, "GetupFront", "busy", "getup")), "GetupFront/getup"),
    ("a window of the reaction alone names what ran last: here the wait after a get-up",
     rows((8, 9.5, "GetupFront", "busy", "getup"), (9.5, 10.01, WALK, "after-getup", "getup")),
     WALK + "/after-getup"),
    ("rows before the window do not count",
     rows((5, 8.4, "KICK_IN_MOTION", "busy", "dovik"), (8.4, 10.01, "NeuralRun", "position", "position")),
     "NeuralRun/position"),
    ("no rows in the window", rows((1, 2, WALK, "push", "push")), None)]:
    got, seq = fallcause.cause(trace, 8.5, 10.0)
    expect(got == want, "%s: %s, not %s" % (name, got, want))
_, seq = fallcause.cause(rows((8, 9, WALK, "dovik", "position"), (9, 9.5, "KICK_IN_MOTION", "busy", "dovik"),
                              (9.5, 10.01, WALK, "dovik", "position")), 8.5, 10.0)
expect(seq == [WALK + "/dovik", "KICK_IN_MOTION/dovik", WALK + "/dovik"], "sequence %s" % seq)
# Kick runs: a file run twice with the walk between is two runs, a file handing to another is two; the walk-kick's
# stance and steps are none.
runs = fallcause.kick_runs(rows((0, 1, "oKick20RightRPF", "busy", "long-kick"), (1, 1.5, WALK, "push", "push"),
                                (1.5, 2, "oKick20RightRPF", "busy", "long-kick"),
                                (2, 2.5, "KICK_IN_MOTION", "busy", "dovik"), (2.5, 3, "IKPose", "busy", "long-kick"),
                                (3, 3.5, "OmniWalkPrevCtrl", "busy", "long-kick"),
                                (3.5, 3.6, "KICK_IN_MOTION", "busy", "dovik"), (3.6, 3.62, WALK, "dovik", "dovik"),
                                (3.62, 3.7, "KICK_IN_MOTION", "busy", "dovik")))
expect(runs == [("oKick20RightRPF/long-kick", 0, 0.98), ("oKick20RightRPF/long-kick", 1.5, 1.98),
                ("KICK_IN_MOTION/dovik", 2.0, 2.48), ("KICK_IN_MOTION/dovik", 3.5, 3.58),
                ("KICK_IN_MOTION/dovik", 3.62, 3.68)], "kick runs %s" % runs)
expect([fallcause.is_kick(x) for x in ["KICK_IN_MOTION/dovik", "IKPose/long-kick", WALK + "/long-kick",
                                       "zelmo_10m_kick_type2/setplay", "GetupFront/getup"]]
       == [True, True, False, True, False], "kick family misread")


def game(folder, players, scene, behaviours, result_extra=None, mode=lambda t: "PlayOn"):
    os.makedirs(folder)
    result = {"players": players}
    result.update(result_extra or {})
    with open(os.path.join(folder, "result.json"), "w") as f:
        json.dump(result, f)
    with open(os.path.join(folder, "trace.csv"), "w") as f:
        f.write("t,object,x,y,z,up_z,play_mode,game_time\n")
        for t, obj, x, y in scene:
            # The harness's clock runs 0.12 s ahead of the game's.
            f.write("%.3f,%s,%.3f,%.3f,0.3,1.0,%s,%.3f\n" % (t, obj, x, y, mode(t), t - 0.12))
    for name, text in behaviours.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def player(unum, rtype, falls, build="/w/new/build", team="Alpha", side="Left"):
    return {"unum": unum, "robot": "%s-%d" % (side, unum), "robot_type": rtype, "fall_times": falls,
            "argv": [build + "/teamagent", "-u", str(unum), "-r", str(rtype), "-t", team]}


with tempfile.TemporaryDirectory() as tmp:
    scene = []
    for i in range(300):
        t = round(0.04 * (i + 1), 3)
        scene.append((t, "Left-1", -14.0, 0.0))
        # Left-9 walks onto the ball; Right-2 stands 0.5 m off it; Left-10 is moved by the referee at 6.0.
        scene.append((t, "Left-9", -2.0 + 0.1 * t, 0.0))
        scene.append((t, "ball", -1.0, 0.0))
        scene.append((t, "Right-2", -1.0, 0.5))
        scene.append((t, "Left-10", 3.0 if t < 6.0 else 6.0, 3.0))
    # At harness time 10.0 the game time is 9.88: the kick gives way to the walk at 9.9, so by game time the
    # kick is what ran last.
    left9 = "t,pm,behaviour,decision,origin,state,wk,fk\n" + "".join(
        "%.2f,2,%s,1,0,0\n" % (t, "KICK_IN_MOTION,busy,dovik" if 9.0 <= t < 9.9 else "%s,dovik,position" % WALK)
        for t in [round(0.02 * i, 2) for i in range(600)]) + "garbage line\n9.99,2\n"
    game(os.path.join(tmp, "g1"),
         [player(1, 0, [3.0]), player(9, 4, [10.0]), player(10, 0, [6.0]),
          player(2, 0, [], build="/w/base/build", team="Beta", side="Right")],
         scene, {"Alpha-9.csv": left9})
    falls = fallcause.game_falls(os.path.join(tmp, "g1"))
    by = {f["robot"]: f for f in falls}
    expect(sorted(by) == ["Left-10", "Left-9"], "keeper's fall counted or a fall lost: %s" % sorted(by))
    f9 = by.get("Left-9", {})
    expect(f9.get("cause") == "KICK_IN_MOTION/dovik" and f9.get("kick") == "KICK_IN_MOTION/dovik"
           and abs(f9.get("game_time", 0) - 9.88) < 1e-6, "fall not matched by game time: %s" % f9)
    expect(f9.get("ball_near") and f9.get("robot_near") and f9.get("who") == "Right-2"
           and abs(f9.get("ball") - 0.0) < 0.05 and not f9.get("moved"), "nearness misread: %s" % f9)
    f10 = by.get("Left-10", {})
    expect(f10.get("cause") == "untraced" and f10.get("moved") and not f10.get("ball_near")
           and f10.get("build") == "new.build" and f10.get("type") == 0, "untraced or moved fall misread: %s" % f10)

    # Time run and starts: the walk's return after the kick is a second start, its decision's changes would not be.
    # The kick's run holds the fall at 9.88; a made-up second fall 0.6 s after the kick counts as after it.
    players, seconds, starts, kicks = fallcause.game_exposure(
        os.path.join(tmp, "g1"), falls + [{"robot": "Left-9", "game_time": 10.5}])
    key = ("new.build", 4, "KICK_IN_MOTION/dovik")
    expect(players[("new.build", 0)] == 1 and players[("base.build", 0)] == 1 and abs(seconds[key] - 0.9) < 1e-6
           and starts[key] == 1 and starts[("new.build", 4, WALK + "/dovik")] == 2,
           "time run misread: %s %s" % (dict(seconds), dict(starts)))
    expect([kicks[key + (w,)] for w in ("runs", "during", "after")] == [1, 1, 1], "kick runs %s" % dict(kicks))

    # A game whose harness found nothing, and one with no result at all: skipped with a note; the rest counts.
    game(os.path.join(tmp, "g2"), [], [], {}, {"players": None, "error": "stalled"})
    os.makedirs(os.path.join(tmp, "g3"))
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        rc = fallcause.main([os.path.join(tmp, g) for g in ("g1", "g2", "g3")]
                            + ["--json", os.path.join(tmp, "f.json")])
    text = out.getvalue()
    expect(rc == 0 and err.getvalue().count("skipped") == 2, "broken games not skipped: %r" % err.getvalue())
    expect("build new.build: 1 games, 2 falls" in text and "build base.build: 1 games, 0 falls" in text
           and "KICK_IN_MOTION/dovik" in text, "table misses a build or cause:\n" + text)
    with open(os.path.join(tmp, "f.json")) as f:
        expect(len(json.load(f)) == 2, "json falls")
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
        expect(fallcause.main([os.path.join(tmp, "g3")]) == 1, "no usable game is not a failure")

# Splits and the ball's thirds, in each team's own frame (the right team defends +x). The ball waits on the centre
# spot before the kick-off (not counted), lies in the right team's third until 9 s, then on the centre spot.
with tempfile.TemporaryDirectory() as tmp:
    scene = []
    for i in range(300):
        t = round(0.04 * (i + 1), 3)
        scene += [(t, "ball", 12.0 if 3.0 < t <= 9.0 else 0.0, 0.0), (t, "Right-1", 14.5, 0.0),
                  (t, "Right-3", 12.5, 0.0), (t, "Right-7", 12.5, 0.3), (t, "Left-4", 14.2, 0.0),
                  (t, "Left-10", -12.0, 5.0)]
    beta = {"build": "/w/base/build", "team": "Beta", "side": "Right"}
    game(os.path.join(tmp, "g4"),
         [player(1, 0, [], **beta), player(3, 0, [8.0], **beta), player(7, 4, [], **beta),
          player(4, 2, [11.0]), player(10, 0, [11.5])],
         scene, {}, mode=lambda t: "BeforeKickOff" if t <= 3.0 else "PlayOn")
    by = {f["robot"]: f for f in fallcause.game_falls(os.path.join(tmp, "g4"))}
    for robot, want in [
            ("Right-3", ["unum 3", "team-mate type 4", "own third", "ball in own third"]),
            ("Left-4", ["unum 4", "opponent type 0 (keeper)", "far third", "ball in middle"]),
            ("Left-10", ["unum 10", "nobody within 0.6 m", "own third", "ball in middle"])]:
        got = [fallcause.split_key(by[robot], how) for how in ("unum", "near", "third", "ball-third")] \
            if robot in by else None
        expect(got == want, "%s split as %s, not %s" % (robot, got, want))
    for gt, want in [(0.0, "0-30 s"), (29.99, "0-30 s"), (95.0, "90-120 s")]:
        got = fallcause.split_key({"game_time": gt}, "phase")
        expect(got == want, "phase of %s: %s" % (gt, got))
    thirds = fallcause.ball_thirds(os.path.join(tmp, "g4"))
    expect(dict(thirds) == {("base.build", "own third"): 150, ("base.build", "middle"): 75,
                            ("new.build", "far third"): 150, ("new.build", "middle"): 75},
           "ball thirds %s" % dict(thirds))
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        rc = fallcause.main([os.path.join(tmp, "g4"), "--split", "unum", "--split", "near"])
    text = out.getvalue()
    expect(rc == 0 and "ball in its own third / middle / far third: 66.7 / 33.3 / 0.0 % of play" in text
           and "ball in its own third / middle / far third: 0.0 / 33.3 / 66.7 % of play" in text
           and text.index("unum 4") < text.index("unum 10") and "team-mate type 4" in text
           and "falls by third" not in text, "split tables or thirds misprinted:\n" + text)
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        fallcause.main([os.path.join(tmp, "g4"), "--paired"])
    expect("new.build minus base.build per game (1 games with both)" in out.getvalue()
           and "type 2: +1.00 falls (t -); with the ball's own-third share as covariate - (t -)" in out.getvalue(),
           "one paired game misprinted:\n" + out.getvalue())
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
        try:
            fallcause.main([os.path.join(tmp, "g4"), "--split", "colour"])
            expect(False, "an unknown split is accepted")
        except SystemExit as e:
            expect(e.code == 2, "an unknown split exits %s" % e.code)

# Per-game differences between two builds, raw and with a covariate: (mean, its t, intercept, its t).
for name, diffs, cov, want in [
        ("a worked case", [1, 3, 2, 5, 4], [0, 1, 2, 3, 4], (3.0, 4.243, 1.4, 1.650)),
        ("all of it the covariate's", [2, 4, 0, 2, 6], [0.1, 0.2, 0.0, 0.1, 0.3], (2.8, 2.746, 0.0, None)),
        ("no spread", [1, 1, 1], [0.0, 0.1, 0.2], (1.0, None, 1.0, None)),
        ("a covariate that never varies", [1, 2, 3], [0.1, 0.1, 0.1], (2.0, 3.464, None, None)),
        ("two games: no intercept", [1, 3], [0.0, 0.1], (2.0, 2.0, None, None)),
        ("one game", [2], [0.0], (2, None, None, None)),
        ("no game", [], [], (None, None, None, None))]:
    got = fallcause.paired(diffs, cov)
    same = all((g is None) == (w is None) and (w is None or abs(g - w) < 1e-3) for g, w in zip(got, want))
    expect(same, "%s: %s, not %s" % (name, got, want))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
