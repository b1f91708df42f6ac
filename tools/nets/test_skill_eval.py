#!/usr/bin/env python3
"""The runner's words skill_eval.py writes for a run: the walk before the skill heads for its target, or straight on
along the start heading with --walk-ahead (so the skill takes over with its target at the full bearing); the
walk-ahead needs a walk before the skill."""
import argparse
import contextlib
import io
import math
import os
import shlex
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import skill_eval  # noqa: E402


def words(what):
    """Option -> its values from the runner's words."""
    out, key = {}, None
    for w in shlex.split(what):
        if w.startswith("--"):
            key = w
            out[key] = []
        else:
            out[key].append(float(w) if w.lstrip("-").replace(".", "", 1).isdigit() else w)
    return out


def main():
    failures = []
    base = dict(walk_first=0.0, run_first=0.0, distance=10.0, walk_after=False, walk_ahead=False)
    # (what, options, skill, bearing, k, walk point wanted (None: no --walk-first-to))
    cases = [
        ("walk toward the target", dict(walk_first=1.0), "run", 90, 0, None),
        ("walk ahead, 4 m at 90", dict(walk_first=1.0, walk_ahead=True, distance=4.0), "run", 90, 2, "ahead"),
        ("walk ahead, target behind", dict(walk_first=2.0, walk_ahead=True, distance=4.0, walk_after=True),
         "run", 180, 4, "ahead"),
        ("walk ahead, sprint after a run", dict(walk_first=1.0, walk_ahead=True, run_first=2.0), "sprint", 45, 1,
         "ahead"),
        ("no walk: the option is not read", dict(walk_ahead=True), "run", 45, 0, None),
    ]
    for what, opts, skill, bearing, k, want in cases:
        a = argparse.Namespace(**dict(base, **opts))
        start, target, cmd, _ = skill_eval.skill_command(a, skill, bearing, k)
        w = words(cmd)
        if w["--skill"][1:] != [round(target[0], 3), round(target[1], 3)]:
            failures.append("%s: skill target %s, want %s" % (what, w["--skill"], target))
        if abs(math.hypot(target[0] - start[0], target[1] - start[1]) - a.distance) > 1e-6:
            failures.append("%s: target %s not %g m from the start %s" % (what, target, a.distance, start))
        got = w.get("--walk-first-to")
        if want is None and got is not None:
            failures.append("%s: --walk-first-to %s, want none" % (what, got))
        if want == "ahead":
            ahead = [round(start[0] + skill_eval.WALK_AHEAD, 3), round(start[1], 3)]
            if got != ahead:
                failures.append("%s: --walk-first-to %s, want %s (straight on from %s)" % (what, got, ahead, start))
            if w.get("--walk-first") != [a.walk_first]:
                failures.append("%s: --walk-first %s" % (what, w.get("--walk-first")))
        if a.walk_after and w.get("--walk-after") != [round(target[0], 3), round(target[1], 3)]:
            failures.append("%s: --walk-after %s, want the target" % (what, w.get("--walk-after")))
        if skill == "sprint" and a.run_first and w.get("--run-first") != [a.run_first]:
            failures.append("%s: --run-first %s" % (what, w.get("--run-first")))
    # A walk-ahead without a walk to head anywhere is refused before any trial starts.
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        try:
            skill_eval.main(["--walk-ahead", "--types", "4", "--skills", "run", "--runs", "0"])
            failures.append("--walk-ahead without --walk-first was accepted")
        except SystemExit as e:
            if e.code != 2 or "--walk-first" not in err.getvalue():
                failures.append("--walk-ahead without --walk-first: exit %s, %r" % (e.code, err.getvalue()))
    # A network set whose files are not where the runner looks for them (the layout of data/) is refused before any
    # trial starts: the runner would run the shipped files under the set's name.
    with tempfile.TemporaryDirectory() as tmp:
        flat, laid = os.path.join(tmp, "flat"), os.path.join(tmp, "laid")
        os.makedirs(flat)
        os.makedirs(os.path.join(laid, "skills", "neuralEngine"))
        for d in (flat, os.path.join(laid, "skills", "neuralEngine")):
            open(os.path.join(d, "W_3d5_.Run0.bin"), "wb").close()
        for what, sets, refused in (("files at the top", "-," + flat, True), ("an empty directory", tmp + "/none", True),
                                    ("the layout of data/", "-," + laid, False)):
            err = io.StringIO()
            with contextlib.redirect_stderr(err):
                try:
                    skill_eval.main(["--data-dir=" + sets, "--types", "0", "--skills", "run", "--runs", "0"])
                    code = 0
                except SystemExit as e:
                    code = e.code
            if refused != (code == 2 and "skills/neuralEngine" in err.getvalue()):
                failures.append("--data-dir with %s: exit %s, %r" % (what, code, err.getvalue()))
    for f in failures:
        print("FAIL", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
