#!/usr/bin/env python3
"""Sums up server_trials.py results by job group (the name without its last -N):
runs, falls (the rollout's and the server's ground truth), arrivals, mean speed,
worst stop time, stops that stood still within 1.5 s without a fall (a fall before the stop
is no stop), and each stop job's outcome: stood within 1.5 s, fell before the stop (the skill's), fell in the stop,
fell after it (the pose it handed over to), a fall only the server saw, stood later or not within the episode.
server_summary.py RESULTS.jsonl..."""
import collections
import json
import sys


OUTCOMES = ("ok", "before", "in", "after", "server", "late", "unfinished")


def stop_outcome(r):
    """One stop job's outcome (OUTCOMES) from the rollout's summary (stop_at, stop_done: the stop's start into
    the move and its end after its start; "-" when it never came) and the server's falls."""
    fell = r.get("fell") == "1"
    if r.get("why") not in ("stopped", "fell"):
        return "unfinished"
    if fell and r.get("stop_at", "-") == "-":
        return "before"
    if fell:
        return "in" if r.get("stop_done", "-") == "-" else "after"
    if r.get("gt_falls"):
        return "server"
    stood = r.get("stood", "-")
    return "ok" if stood != "-" and float(stood) <= 1.5 else "late"


def job_index(r):
    try:
        return int(r["name"].rsplit("-", 1)[1])
    except (IndexError, ValueError):
        return 0


def stop_lines(rs):
    """Outcome counts, the stand times of the late ones, and the good stops in each block of ten stops (job order,
    falls before the stop left out)."""
    rs = sorted(rs, key=job_index)
    outcomes = [stop_outcome(r) for r in rs]
    counts = " ".join("%s %d" % (o, outcomes.count(o)) for o in OUTCOMES)
    late = ["%s" % r.get("stood", "-")[:4] for r, o in zip(rs, outcomes) if o == "late"]
    stops = [o for o in outcomes if o != "before"]
    blocks = ["%d/%d" % (stops[i:i + 10].count("ok"), len(stops[i:i + 10])) for i in range(0, len(stops), 10)]
    times = sorted(float(r["stood"]) for r, o in zip(rs, outcomes) if o == "ok")
    median = times[len(times) // 2] if times else 0
    return "  outcomes: %s; late stood %s; median stood %.2f s; blocks of 10 %s" % (
        counts, ",".join(late) or "-", median, " ".join(blocks) or "-")


def main(argv):
    groups = collections.OrderedDict()
    for path in argv:
        for line in open(path):
            r = json.loads(line)
            groups.setdefault(r["name"].rsplit("-", 1)[0], []).append(r)
    for name in sorted(groups):
        rs = groups[name]
        falls = sum(1 for r in rs if r.get("fell") == "1" or (r.get("gt_falls") or 0) > 0)
        arrived = [r for r in rs if r.get("arrived") == "1"]
        speeds = [float(r["speed"]) for r in arrived]
        stops = [r.get("stood", "-") for r in rs if r.get("why") == "stopped"]
        stood = [float(s) for s in stops if s != "-"]
        reached = [r for r in rs if "--stop-after" in r["args"] and (
            r.get("why") == "stopped" or float(r.get("time", 0)) >= float(r["args"][r["args"].index("--stop-after") + 1]))]
        quick = sum(1 for r in reached if r.get("fell") != "1" and not r.get("gt_falls") and r.get("stood", "-") != "-"
                    and float(r["stood"]) <= 1.5)
        print("%-16s runs %2d falls %2d arrived %2d speed %.3f (min %.3f) stops %d stood %d worst %.2f"
              " stops reached %d stood within 1.5 s without a fall %d" % (
                  name, len(rs), falls, len(arrived), sum(speeds) / len(speeds) if speeds else 0,
                  min(speeds) if speeds else 0, len(stops), len(stood), max(stood) if stood else 0, len(reached), quick))
        if any("--stop-after" in r["args"] for r in rs):
            print(stop_lines(rs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
