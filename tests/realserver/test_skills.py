"""The learned sprint and run of robot types 0, 2 and 4, each run by tools/nets/server_rollout
(sync mode) toward a target 10 m away, straight ahead and 45 degrees off, twice each: the mean
distance covered before a fall (or the arrival) must not drop below the floor, set at about a third
of the figures measured for the networks in data/skills/neuralEngine (data/README.md, "server
cloning"); the old idealised-body clones covered 0.9-2.5 m. The runs still mostly end in a fall,
so this guards against regressions, not the issue's no-fall target. Trials run side by side."""
import concurrent.futures
import os
import shlex

import realserver as rs

# (type, skill): least mean metres covered before a fall or the arrival.
FLOORS = {(0, "sprint"): 1.5, (0, "run"): 2.0, (2, "sprint"): 1.2, (2, "run"): 1.2, (4, "sprint"): 1.2,
          (4, "run"): 2.0}
RUNS = ((0, 1), (0, 2), (45, 1), (45, 2))
PARALLEL = int(os.environ.get("REALSERVER_PARALLEL", "3"))

rs.require_server()
checks = rs.Checks("realserver_skills")
rollout = rs.program("server_rollout")


def trial(job):
    index, (rtype, mode), (bearing, seed) = job
    cmd = "%s --%s --type %d --bearing %d --seed %d" % (shlex.quote(rollout), mode, rtype, bearing, seed)
    result = rs.run_trial("t-nets-%d" % (index % PARALLEL + 1), [cmd], 32, kickoff="Left")
    p = result["players"][0]
    summary = {}
    for line in (p.get("stdout_tail") or "").splitlines():
        if line.startswith("summary "):
            summary = dict(w.split("=", 1) for w in line.split()[1:] if "=" in w)
    checks.expect(bool(summary), "type %d %s at %d degrees: no summary from the rollout" % (rtype, mode, bearing))
    return rtype, mode, float(summary.get("covered", 0)), summary.get("arrived") == "1" and summary.get("fell") == "0"


jobs = [(key, run) for key in sorted(FLOORS) for run in RUNS]
with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
    results = list(pool.map(trial, [(i,) + j for i, j in enumerate(jobs)]))

figures = []
for key in sorted(FLOORS):
    runs = [r for r in results if (r[0], r[1]) == key]
    mean = sum(r[2] for r in runs) / len(runs)
    arrived = sum(1 for r in runs if r[3])
    checks.expect(mean >= FLOORS[key], "type %d %s covered %.1f m on average, floor %.1f m" % (key + (mean, FLOORS[key])))
    figures.append("type %d %s %.1f m, %d/%d arrived" % (key + (mean, arrived, len(runs))))
checks.finish("; ".join(figures))
