#!/usr/bin/env python3
"""Attributes every field player's fall in traced games to what the player ran just before it.

A game is a folder holding the harness's result (result.json, `trial.py --json`), its scene trace (trace.csv,
`trial.py --trace`) and one behaviour trace per player (<team>-<unum>.csv: a line per cycle with the game time, the
behaviour run, the decision of that cycle and the decision that switched to the behaviour). For each fall the
harness counted, the window of WINDOW seconds before it is read from the player's behaviour trace: the cause is
the last behaviour there that the player's own reaction to falling did not start (its get-up, zero pose or a
falling reflex come after the robot has begun to go over). The scene trace adds whether the ball or another robot
came within NEAR metres in the window, and whether the robot was moved by the referee (a jump) at the fall.

    fallcause.py [--window 1.5] [--near 0.6] [--split HOW ...] [--json out.json] [--list] GAME_DIR ...

Prints falls per cause per robot type, the time each behaviour ran, and each kick file's runs with the kicker's falls
in and after them, for each build (the player program's folder with the one above) on its own; --split counts the
falls again by uniform, nearest robot, field third or game phase."""
import argparse
import collections
import csv
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402  (build names)

WINDOW = 1.5
NEAR = 0.6
# Decisions of the player's own reaction to falling: what they start is a consequence, not a cause.
REACTIONS = {"falling", "getup", "after-getup"}
# Decisions that only let a started motion run on: the motion's own origin names it.
CARRY_ON = {"busy", "unfinished", "none", "playoff-busy"}
# Parts of a kick that are no kick file of their own: the stance before a walk-kick and its steps.
KICK_PARTS = {"IKPose", "OmniWalkPrevCtrl"}
# A robot jumping this far between two scene samples was moved by the referee, not by its legs.
JUMP = 0.5
# The field's thirds end this far either side of the centre line (the server's field is 30 m long).
THIRD = 5.0
# Game phases are counted in bins of this many seconds.
PHASE = 30.0
SPLITS = ("unum", "near", "third", "ball-third", "phase")


def read_behaviours(path):
    """(game time, behaviour, decision, origin) per cycle; unreadable lines are skipped."""
    rows = []
    try:
        with open(path, newline="") as f:
            for r in csv.DictReader(f):
                try:
                    row = (float(r["t"]), r["behaviour"], r["decision"], r["origin"])
                except (KeyError, TypeError, ValueError):
                    continue
                # A line cut short (the player ended mid-write) lacks its last fields.
                if all(row[1:]):
                    rows.append(row)
    except OSError:
        return None
    return rows


def read_scene(path):
    """Per object the samples (t, game time, x, y); unreadable lines are skipped."""
    scene = collections.defaultdict(list)
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            try:
                gt = float(r["game_time"]) if r.get("game_time") not in (None, "", "None") else None
                scene[r["object"]].append((float(r["t"]), gt, float(r["x"]), float(r["y"])))
            except (KeyError, TypeError, ValueError):
                continue
    return scene


def label(behaviour, decision, origin):
    """The behaviour with the decision it serves: this cycle's, unless the cycle only let the motion run on."""
    why = origin if decision in CARRY_ON else decision
    return "%s/%s" % (behaviour, why)


def is_kick(lab):
    name = lab.split("/")[0]
    return "kick" in name.lower() or name in KICK_PARTS


def cause(rows, t0, t1):
    """The cause of a fall seen at game time t1 from the behaviour rows in [t0, t1]: the last label not started
    by the fall reaction, and the sequence of labels in the window (repeats folded). None without rows."""
    window = [r for r in rows if t0 <= r[0] <= t1]
    if not window:
        return None, []
    seq = []
    for r in window:
        lab = label(*r[1:])
        if not seq or seq[-1] != lab:
            seq.append(lab)
    before = [r for r in window if r[3] not in REACTIONS and r[2] not in REACTIONS]
    if not before:
        # The whole window is the reaction (a fall during a get-up): the get-up is what ran.
        return label(*window[-1][1:]), seq
    return label(*before[-1][1:]), seq


def game_time_at(samples, t):
    """The game time of the scene sample at harness time t (the nearest one)."""
    best = min(samples, key=lambda s: abs(s[0] - t)) if samples else None
    return None if best is None or best[1] is None else best[1]


def nearest(scene, key, t0, t1):
    """Smallest distance in [t0, t1] (harness time) from robot key to the ball and to any other robot, with that
    robot's key; samples are matched by time."""
    mine = {round(s[0], 3): (s[2], s[3]) for s in scene.get(key, []) if t0 <= s[0] <= t1}
    ball, other, who = math.inf, math.inf, None
    for obj, samples in scene.items():
        if obj == key:
            continue
        for s in samples:
            p = mine.get(round(s[0], 3))
            if p is None:
                continue
            d = math.hypot(s[2] - p[0], s[3] - p[1])
            if obj == "ball":
                ball = min(ball, d)
            elif d < other:
                other, who = d, obj
    return ball, other, who


def jumped(samples, t, span=0.2):
    """Whether the robot jumped (a referee move) within span seconds of harness time t."""
    near = [s for s in samples if abs(s[0] - t) <= span]
    return any(math.hypot(b[2] - a[2], b[3] - a[3]) > JUMP for a, b in zip(near, near[1:]))


def third(x):
    """The field third of x in a team's own frame (it attacks towards +x), or None without a position."""
    if x is None:
        return None
    return "own third" if x < -THIRD else "far third" if x > THIRD else "middle"


def own_x(key, x):
    """x in the frame of robot key's team: the right team attacks towards -x."""
    return -x if key.startswith("Right") else x


def position_at(samples, t):
    """(x, y) of the scene sample nearest harness time t, or None."""
    best = min(samples, key=lambda s: abs(s[0] - t)) if samples else None
    return None if best is None else (best[2], best[3])


def argv_value(argv, flag):
    try:
        return argv[argv.index(flag) + 1]
    except (ValueError, IndexError):
        return None


def game_falls(folder, window=WINDOW, near=NEAR):
    """Every field player's fall in one game folder: dicts with build, type, robot, time, cause, sequence and
    the distances. Raises ValueError when the folder holds no usable result."""
    try:
        with open(os.path.join(folder, "result.json")) as f:
            result = json.load(f)
    except (OSError, ValueError) as e:
        raise ValueError("%s: no result (%s)" % (folder, e))
    players = result.get("players")
    if not isinstance(players, list):
        raise ValueError("%s: result without players (%s)" % (folder, result.get("error", "")))
    scene_path = os.path.join(folder, "trace.csv")
    scene = read_scene(scene_path) if os.path.exists(scene_path) else {}
    # Every robot's type, the keepers' included, to name who was near.
    types = {p.get("robot"): p.get("robot_type") for p in players if isinstance(p, dict)}
    falls = []
    for p, team, build in field_players(result):
        rows = read_behaviours(os.path.join(folder, "%s-%s.csv" % (team, p["unum"]))) if team else None
        samples = scene.get(p["robot"], [])
        for t in p.get("fall_times") or []:
            gt = game_time_at(samples, t)
            if gt is None:
                # No scene trace: the harness's measuring starts with the kick-off, a cycle or so after game time 0.
                gt = t
            c, seq = cause(rows, gt - window, gt) if rows else (None, [])
            kicks = [lab for lab in seq if is_kick(lab)]
            ball, other, who = nearest(scene, p["robot"], t - window, t) if scene else (math.inf, math.inf, None)
            at, ball_at = position_at(samples, t), position_at(scene.get("ball", []), t)
            falls.append({"game": os.path.basename(os.path.normpath(folder)), "build": build,
                          "type": p.get("robot_type"), "robot": p["robot"], "t": t, "game_time": gt,
                          "cause": c or "untraced", "sequence": seq, "kick": kicks[-1] if kicks else None,
                          "ball": None if ball == math.inf else round(ball, 3),
                          "other": None if other == math.inf else round(other, 3), "who": who,
                          "who_type": types.get(who), "who_keeper": bool(who) and who.endswith("-1"),
                          "who_mate": bool(who) and who.split("-")[0] == p["robot"].split("-")[0],
                          "x": None if at is None else round(own_x(p["robot"], at[0]), 3),
                          "ball_x": None if ball_at is None else round(own_x(p["robot"], ball_at[0]), 3),
                          "ball_near": ball <= near, "robot_near": other <= near,
                          "moved": jumped(samples, t)})
    return falls


def field_players(result):
    """(player, team, build) of every field player the harness saw (the keeper, number 1, left out)."""
    for p in result.get("players") or []:
        if isinstance(p, dict) and p.get("unum") not in (None, 1) and p.get("robot") and p.get("argv"):
            argv = p["argv"]
            yield p, argv_value(argv, "-t"), measure.build_label(argv[0])


def kick_runs(rows):
    """(label, first, last game time) of each uninterrupted run of one kick file (not the walk-kick's parts)."""
    runs, before = [], None
    for t, b, d, o in rows:
        if is_kick(b) and b not in KICK_PARTS:
            if b == before:
                runs[-1][2] = t
            else:
                runs.append([label(b, d, o), t, t])
        before = b
    return [tuple(r) for r in runs]


def game_exposure(folder, falls=(), window=WINDOW):
    """Per (build, robot type): how many field players; per (build, type, label) the seconds run and how often
    the behaviour was started (a change of behaviour; the walk changing its decision is no start); and per
    (build, type, kick label, "runs" / "during" / "after") the kick files' runs, those the kicker fell in, and
    those it fell within window seconds after (falls: this game's, from game_falls)."""
    with open(os.path.join(folder, "result.json")) as f:
        result = json.load(f)
    players, seconds, starts, kicks = (collections.Counter() for _ in range(4))
    for p, team, build in field_players(result):
        key = (build, p.get("robot_type"))
        players[key] += 1
        rows = read_behaviours(os.path.join(folder, "%s-%s.csv" % (team, p["unum"]))) or []
        before = None
        for i, (t, b, d, o) in enumerate(rows):
            lab = label(b, d, o)
            if i + 1 < len(rows):
                seconds[key + (lab,)] += max(0.0, min(rows[i + 1][0] - t, 0.1))
            if b != before:
                starts[key + (lab,)] += 1
            before = b
        mine = [f["game_time"] for f in falls if f["robot"] == p["robot"]]
        for lab, t0, t1 in kick_runs(rows):
            kicks[key + (lab, "runs")] += 1
            kicks[key + (lab, "during")] += any(t0 <= t <= t1 for t in mine)
            kicks[key + (lab, "after")] += any(t1 < t <= t1 + window for t in mine)
    return players, seconds, starts, kicks


def ball_thirds(folder):
    """Per (build, third) the scene samples in play (after the kick-off) with the ball in that build's own third,
    the middle or its far third: where the ball spends a game decides how much contact play each line of the
    team meets (the defenders' falls follow the ball into the own third)."""
    with open(os.path.join(folder, "result.json")) as f:
        result = json.load(f)
    sides = {}
    for p, _, build in field_players(result):
        sides[p["robot"].split("-")[0]] = build
    counts = collections.Counter()
    path = os.path.join(folder, "trace.csv")
    if not os.path.exists(path):
        return counts
    with open(path, newline="") as f:
        for r in csv.DictReader(f):
            if r.get("object") != "ball" or r.get("play_mode") in (None, "", "BeforeKickOff"):
                continue
            try:
                x = float(r["x"])
            except (TypeError, ValueError):
                continue
            for side, build in sides.items():
                counts[(build, third(own_x(side, x)))] += 1
    return counts


def split_key(fall, how, near=NEAR):
    """The group a fall belongs to when falls are split by how (one of SPLITS)."""
    if how == "unum":
        return "unum %s" % fall["robot"].split("-")[-1]
    if how == "near":
        if not fall.get("robot_near") or fall.get("who_type") is None:
            return "nobody within %.1f m" % near
        return "%s type %s%s" % ("team-mate" if fall.get("who_mate") else "opponent", fall["who_type"],
                                 " (keeper)" if fall.get("who_keeper") else "")
    if how == "third":
        return third(fall.get("x")) or "unknown"
    if how == "ball-third":
        return "ball in " + (third(fall.get("ball_x")) or "unknown")
    start = int(fall["game_time"] // PHASE * PHASE)
    return "%d-%d s" % (start, start + PHASE)


def paired(diffs, covariate):
    """Mean of per-game differences with its t, and the intercept of diffs regressed on the covariate's per-game
    differences with its t: the difference left once the covariate is accounted for. A t is None where its spread
    is zero; the intercept is None with fewer than three games or a covariate that never varies."""
    # Spreads below this share of the values' own size are rounding, not spread.
    tiny = lambda spread, values: spread <= 1e-12 * (1.0 + sum(v * v for v in values))
    n = len(diffs)
    if n < 2:
        return (diffs[0] if diffs else None), None, None, None
    m = sum(diffs) / n
    sd = math.sqrt(sum((d - m) ** 2 for d in diffs) / (n - 1))
    t = None if tiny(sd * sd, diffs) else m / (sd / math.sqrt(n))
    mx = sum(covariate) / n
    sxx = sum((x - mx) ** 2 for x in covariate)
    if n < 3 or tiny(sxx, covariate):
        return m, t, None, None
    slope = sum((x - mx) * (d - m) for x, d in zip(covariate, diffs)) / sxx
    c = m - slope * mx
    s2 = sum((d - c - slope * x) ** 2 for x, d in zip(covariate, diffs)) / (n - 2)
    se = math.sqrt(s2 * (1.0 / n + mx * mx / sxx))
    return m, t, c, (None if tiny(s2, diffs) else c / se)


def paired_lines(games):
    """Per robot type, the second build's falls minus the first's per game (games holding both builds), raw and with
    the difference in the ball's share of play in each build's own third as covariate. games: per game a dict
    build -> (Counter of falls per type, own-third share or None)."""
    builds = sorted({b for g in games for b in g})
    if len(builds) != 2:
        return []
    a, b = builds
    both = [g for g in games if a in g and b in g]
    types = sorted({t for g in both for side in g.values() for t in side[0]}, key=str)
    fmt = lambda v, spec: "-" if v is None else spec % v
    lines = ["%s minus %s per game (%d games with both)" % (b, a, len(both))]
    for t in types:
        d = [g[b][0][t] - g[a][0][t] for g in both]
        shared = [g for g in both if g[a][1] is not None and g[b][1] is not None]
        m, tm, _, _ = paired(d, [0.0] * len(d))
        _, _, c, tc = paired([g[b][0][t] - g[a][0][t] for g in shared], [g[b][1] - g[a][1] for g in shared])
        lines.append("  type %s: %s falls (t %s); with the ball's own-third share as covariate %s (t %s)" % (
            t, fmt(m, "%+.2f"), fmt(tm, "%.2f"), fmt(c, "%+.2f"), fmt(tc, "%.2f")))
    return lines


def natural(text):
    """Sort key that orders the numbers in text by value (unum 2 before unum 10)."""
    return [int(x) if x.isdigit() else x for x in re.split(r"(\d+)", text)]


def table(falls, games, near=NEAR, splits=(), thirds=None):
    """Text tables per build: falls per cause (rows) and robot type (columns) with what was near, split as asked;
    the ball's share of play in each third of the field; then the time each behaviour ran, how often it started
    and its falls per minute, per type."""
    lines = []
    players, seconds, starts, kicks = (collections.Counter() for _ in range(4))
    for p, s, st, k in games:
        players.update(p)
        seconds.update(s)
        starts.update(st)
        kicks.update(k)
    builds = sorted({k[0] for k in players} | {f["build"] for f in falls})
    for b in builds:
        mine = [f for f in falls if f["build"] == b]
        ngames = sum(1 for g in games if any(k[0] == b for k in g[0]))
        types = sorted({t for (bb, t) in players if bb == b and t is not None})
        lines.append("build %s: %d games, %d falls of field players (%s)" % (
            b, ngames, len(mine), ", ".join("type %s: %d players" % (t, players[(b, t)]) for t in types)))
        lines.append("  %-44s" % "falls by cause" + "".join("%8s" % ("type %s" % t) for t in types)
                     + "   all  ball<=%.1f robot<=%.1f moved kick" % (near, near))
        by = collections.Counter((f["cause"], f["type"]) for f in mine)
        for c, n in sorted(collections.Counter(f["cause"] for f in mine).items(), key=lambda kv: (-kv[1], kv[0])):
            these = [f for f in mine if f["cause"] == c]
            lines.append("  %-44s" % c[:44] + "".join("%8d" % by[(c, t)] for t in types)
                         + "%6d %9d %10d %5d %4d" % (n, sum(f["ball_near"] for f in these),
                                                     sum(f["robot_near"] for f in these),
                                                     sum(f["moved"] for f in these),
                                                     sum(f["kick"] is not None for f in these)))
        lines.append("  %-44s" % "all" + "".join("%8d" % sum(1 for f in mine if f["type"] == t) for t in types)
                     + "%6d" % len(mine))
        for how in splits:
            lines.append("  %-44s" % ("falls by " + how) + "".join("%8s" % ("type %s" % t) for t in types) + "   all")
            keys = collections.Counter(split_key(f, how, near) for f in mine)
            for k in sorted(keys, key=natural):
                lines.append("  %-44s" % k[:44] + "".join(
                    "%8d" % sum(1 for f in mine if f["type"] == t and split_key(f, how, near) == k) for t in types)
                    + "%6d" % keys[k])
        if thirds:
            n = sum(v for (bb, _), v in thirds.items() if bb == b)
            if n:
                lines.append("  ball in its own third / middle / far third: %s %% of play" % " / ".join(
                    "%.1f" % (100.0 * thirds[(b, w)] / n) for w in ("own third", "middle", "far third")))
        labels = collections.Counter()
        for (bb, _, lab), sec in seconds.items():
            if bb == b:
                labels[lab] += sec
        shown = [lab for lab, sec in labels.most_common() if sec >= 30 or any(f["cause"] == lab for f in mine)]
        if shown:
            lines.append("  %-44s" % "time run: minutes, starts, falls a minute" +
                         "".join("%22s" % ("type %s" % t) for t in types))
            for lab in shown:
                cells = []
                for t in types:
                    m = seconds[(b, t, lab)] / 60
                    nf = by[(lab, t)]
                    cells.append("%22s" % ("%.1f %d %s" % (m, starts[(b, t, lab)], "%.2f" % (nf / m) if m > 0 else "-")
                                           if m > 0 or nf else "-"))
                lines.append("  %-44s" % lab[:44] + "".join(cells))
        runs = sorted({k[2] for k in kicks if k[0] == b})
        if runs:
            lines.append("  %-44s" % ("kick files: runs, kicker fell in / after") +
                         "".join("%22s" % ("type %s" % t) for t in types))
            for lab in runs:
                lines.append("  %-44s" % lab[:44] + "".join(
                    "%22s" % ("%d %d / %d" % tuple(kicks[(b, t, lab, w)] for w in ("runs", "during", "after"))
                              if kicks[(b, t, lab, "runs")] else "-") for t in types))
    return "\n".join(lines)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("games", nargs="+", help="game folders (result.json, trace.csv, <team>-<unum>.csv)")
    ap.add_argument("--window", type=float, default=WINDOW, help="seconds before the fall read (%(default)s)")
    ap.add_argument("--near", type=float, default=NEAR, help="metres counted as near (%(default)s)")
    ap.add_argument("--json", help="write every fall to this file")
    ap.add_argument("--list", action="store_true", help="print every fall")
    ap.add_argument("--paired", action="store_true",
                    help="two builds in every game: per type the per-game difference in falls, raw and with the "
                         "ball's own-third share as covariate")
    ap.add_argument("--split", action="append", choices=SPLITS, default=[],
                    help="also count falls per type by the uniform, the nearest robot within --near (team-mate or "
                         "opponent, its type), the field third the robot fell in or the ball was in (in its team's "
                         "frame), or the game phase (%d s bins); repeatable" % PHASE)
    a = ap.parse_args(argv)
    if a.window <= 0 or a.near <= 0:
        ap.error("--window and --near must be positive")
    falls, games, thirds, pergame = [], [], collections.Counter(), []
    for g in a.games:
        try:
            these = game_falls(g, a.window, a.near)
            games.append(game_exposure(g, these, a.window))
            here = ball_thirds(g)
            thirds.update(here)
            falls += these
            sides = {}
            for build in {k[0] for k in games[-1][0]}:
                n = sum(v for (bb, _), v in here.items() if bb == build)
                sides[build] = (collections.Counter(f["type"] for f in these if f["build"] == build),
                                here[(build, "own third")] / n if n else None)
            pergame.append(sides)
        except ValueError as e:
            print("skipped:", e, file=sys.stderr)
    if a.list:
        for f in falls:
            print("%-10s %-8s type %s %-9s t %6.2f  %-40s ball %4.1f robot %4.1f %s%s  %s" % (
                f["game"], f["build"], f["type"], f["robot"], f["t"], f["cause"],
                99 if f["ball"] is None else f["ball"], 99 if f["other"] is None else f["other"], f["who"] or "-",
                " moved" if f["moved"] else "", " > ".join(f["sequence"])))
    print(table(falls, games, a.near, a.split, thirds))
    if a.paired:
        print("\n".join(paired_lines(pergame) or ["--paired needs exactly two builds"]))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(falls, f, indent=1)
    return 0 if games else 1


if __name__ == "__main__":
    sys.exit(main())
