#!/usr/bin/env python3
"""Each stop job is sorted into one outcome, and the blocks of ten count only stops that were reached."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checks  # noqa: E402
import server_summary  # noqa: E402


def job(k, why, fell="0", stood="-", stop_at="4.50", stop_done="0.92", gt=0):
    return {"name": "stop0-run2-%d" % k, "args": ["--stop-after", "4.5"], "why": why, "fell": fell, "stood": stood,
            "stop_at": stop_at, "stop_done": stop_done, "gt_falls": gt}


CASES = [
    (job(0, "stopped", stood="0.840000"), "ok"),
    (job(1, "stopped", stood="1.500000"), "ok"),
    (job(2, "stopped", stood="1.520000"), "late"),
    (job(3, "stopped"), "late"),
    (job(4, "fell", "1", stop_at="-", stop_done="-"), "before"),
    (job(5, "fell", "1", stop_done="-"), "in"),
    (job(6, "fell", "1", stood="0.6"), "after"),
    (job(7, "stopped", stood="0.700000", gt=1), "server"),
    ({"name": "stop0-run2-8", "args": ["--stop-after", "4.5"], "error": "timeout"}, "unfinished"),
]


def main():
    failures = ["%s: %s" % (r["name"], server_summary.stop_outcome(r)) for r, want in CASES
                if server_summary.stop_outcome(r) != want]
    # Twelve jobs in shuffled order: the fall before the stop is left out of the blocks.
    rs = [job(k, "stopped", stood="0.8") for k in range(12)]
    rs[3] = job(3, "fell", "1", stop_at="-", stop_done="-")
    rs[11] = job(11, "stopped")
    line = server_summary.stop_lines(rs[::-1])
    if "blocks of 10 10/10 0/1" not in line or "before 1" not in line or "late 1" not in line:
        failures.append(line)
    return checks.report(failures)


if __name__ == "__main__":
    sys.exit(main())
