#!/usr/bin/env python3
"""Sums up server_trials.py results by job group (the name without its last -N):
runs, falls (the rollout's and the server's ground truth), arrivals, mean speed,
worst stop time, stops that stood still within 1.5 s without a fall (a fall before the stop
is no stop).   server_summary.py RESULTS.jsonl..."""
import collections
import json
import sys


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
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
