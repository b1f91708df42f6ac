#!/usr/bin/env python3
"""A job's "--ball X,Y" becomes the trial's trainer command and leaves the rollout's arguments."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checks  # noqa: E402
import server_trials  # noqa: E402

CASES = [
    # (job arguments, rollout arguments, trial arguments; None: refused)
    (["--sprint", "--type", "2"], ["--sprint", "--type", "2"], []),
    (["--sprint", "--ball", "-7.81,3.51", "--seed", "1"], ["--sprint", "--seed", "1"],
     ["--cmd", "(ball (pos -7.810 3.510 0.042))"]),
    (["--ball", "1,2", "--run", "--ball", "3,-4"], ["--run"],
     ["--cmd", "(ball (pos 1.000 2.000 0.042))", "--cmd", "(ball (pos 3.000 -4.000 0.042))"]),
    (["--sprint", "--ball"], None, None),
    (["--sprint", "--ball", "1"], None, None),
    (["--sprint", "--ball", "a,b"], None, None),
    (["--sprint", "--ball", "1,2,3"], None, None),
]


def main():
    failures = []
    for args, rollout, trial in CASES:
        try:
            got = server_trials.trainer_commands(args)
        except ValueError:
            got = (None, None)
        if got != (rollout, trial):
            failures.append("%s: %s" % (args, got))
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
