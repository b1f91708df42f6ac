#!/usr/bin/env python3
"""server_rollout refuses start options that cannot hold (before it looks for a server): a walk straight on
without a walk before the skill, a teacher slowing outside 0-90 degrees, a walk before the teacher's own walk, a stop
trace without a skill's stop, stop noise without a skill's stop, its network directory, or beside the walk's
labels, and skill noise outside a sprint or run with its network directory or beside the walk's labels.
  test_server_rollout.py PROGRAM"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checks  # noqa: E402

REFUSED = [
    ["--run", "--walk-ahead"],
    ["--run", "--walk-first", "0", "--walk-ahead"],
    ["--run", "--walk-first", "1", "--walk-ahead", "--slow-off", "90"],
    ["--run", "--slow-off", "-5"],
    ["--run", "--slow-off", "nan"],
    ["--walk", "--teach", "run", "--walk-first", "1"],
    ["--run", "--stop-trace", "/dev/null"],
    ["--walk", "--teach", "run", "--stop", "--stop-trace", "/dev/null"],
    ["--sprint-rot", "--type", "4", "--stop-trace", "/dev/null"],
    ["--sprint", "--stop-after", "4", "--stop-trace"],
    ["--sprint", "--stop-after", "4", "--stop-noise", "0.1"],
    ["--sprint", "--nets", "/tmp", "--stop-noise", "0.1"],
    ["--run", "--stop-after", "4", "--nets", "/tmp", "--stop-noise", "0.1", "--dagger", "0"],
    ["--run", "--stop-after", "4", "--nets", "/tmp", "--stop-noise", "0.1", "--hold"],
    ["--walk", "--teach", "sprint", "--stop", "--nets", "/tmp", "--stop-noise", "0.1"],
    ["--sprint", "--stop-after", "4", "--nets", "/tmp", "--stop-noise", "-0.1"],
    ["--sprint", "--stop-after", "4", "--nets", "/tmp", "--stop-noise", "nan"],
    ["--sprint", "--skill-noise", "0.1"],
    ["--run", "--nets", "/tmp", "--skill-noise", "0.1", "--dagger", "0.5"],
    ["--sprint", "--nets", "/tmp", "--skill-noise", "0.1", "--hold"],
    ["--walk", "--teach", "sprint", "--nets", "/tmp", "--skill-noise", "0.1"],
    ["--sprint-rot", "--type", "4", "--nets", "/tmp", "--skill-noise", "0.1"],
    ["--sprint", "--nets", "/tmp", "--skill-noise", "2"],
    ["--sprint", "--nets", "/tmp", "--skill-noise", "nan"],
]


def main(argv):
    failures = []
    for args in REFUSED:
        try:
            r = subprocess.run([argv[1]] + args, capture_output=True, text=True, timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("%s: not refused (still running after 20 s)" % args)
            continue
        if r.returncode != 2 or "usage" not in r.stderr:
            failures.append("%s: exit %d %s" % (args, r.returncode, r.stderr[-200:]))
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
