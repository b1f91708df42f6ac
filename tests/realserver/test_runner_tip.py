"""The behaviour runner tips a type-0 robot onto its back: its log reports the robot lying on the
back (posture 6) while it lies, and the server's ground truth agrees (fallen, torso low, fell
backwards)."""
import os
import re
import tempfile

import realserver as rs

LIE_SECONDS = 3.0       # the runner keeps the robot lying this long after the tip
MIN_BACK_SECONDS = 2.5  # of which posture 6 must be logged at least this long

rs.require_server()
checks = rs.Checks("realserver_runner_tip")
with tempfile.TemporaryDirectory(prefix="runner-tip-") as tmp:
    log = os.path.join(tmp, "runner.log")
    runner = rs.player(1, 0, team="Runner", name="runner",
                       extra="-b -3 0 0 --tip back --seconds %g --log %s" % (LIE_SECONDS, log))
    # The runner ends by itself after standing, tipping and lying; the trial measures a little longer.
    result = rs.run_trial("t-runner", [runner], 8)
    lines = open(log).read().splitlines() if os.path.exists(log) else []

p = result["players"][0]
checks.expect(p["connected"], "the runner's robot did not connect")
checks.expect(not [e for e in result["errors"] if "exited early" not in e], "trial errors: %s" % result["errors"])
checks.expect(p["exit_status"] == 0, "runner exit status %s, not 0" % p["exit_status"])
summary = lines[-1] if lines else ""
checks.expect(summary.startswith("summary ") and "lying_posture=6" in summary and "finished=yes" in summary,
              "summary line: %r" % summary)
back_s = 0.02 * sum(1 for ln in lines if "phase=run" in ln and " posture=6 " in ln)
checks.expect(back_s >= MIN_BACK_SECONDS, "posture 6 logged for %.2f s of the %.1f s lying, expected at least %.1f s"
              % (back_s, LIE_SECONDS, MIN_BACK_SECONDS))
cycle = re.compile(r"^t=[0-9.]+ run=[0-9.-]+ phase=\w+ behaviour=\S+ posture=[0-9] fz=-?[0-9.]+ lz=-?[0-9.]+"
                   r" g=-?[0-9]+ acc=-?[0-9.]+,-?[0-9.]+,-?[0-9.]+ game=[0-9.]+$")
bad = [ln for ln in lines[:-1] if not cycle.match(ln)]
checks.expect(not bad, "malformed log line: %r" % (bad[:1],))
# Ground truth: fallen by the league's rule, and backwards (beamed facing +x, the torso went towards -x).
z, up_z = p["final_pos"][2], p["final_up_z"]
checks.expect(p["falls"] >= 1 and (up_z < 0.6 or z < 0.25), "server: falls=%d up_z=%s z=%s" % (p["falls"], up_z, z))
checks.expect(p["final_pos"][0] < p["start_pos"][0], "fell forwards: x %.2f -> %.2f"
              % (p["start_pos"][0], p["final_pos"][0]))
checks.finish("tip back, type 0: posture 6 logged %.2f s; server: falls %d, final torso z %.3f m, up_z %.2f"
              % (back_s, p["falls"], z, up_z))
