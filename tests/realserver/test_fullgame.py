"""A full game, our team against itself: 11 v 11 with robot types 0,0,0,2,2,2,4,4,4,0,2 on each
side, 60 s after kick-off. Every player must connect and play to the end; falls, upright time and
the ball's travel are reported, not judged here."""
import time

import realserver as rs

T0 = time.monotonic()

TYPES = (0, 0, 0, 2, 2, 2, 4, 4, 4, 0, 2)
TEAMS = ("Alpha", "Beta")

rs.require_server()
checks = rs.Checks("realserver_fullgame")
players = [rs.player(unum, robot_type, team)
           for team in TEAMS for unum, robot_type in enumerate(TYPES, 1)]
result = rs.run_trial("t-fullgame", players, 60, kickoff="Left")
falls = {}
upright = {}
for p in result["players"]:
    label = "%s %d (type %d)" % (TEAMS[p["index"] // 11], p["index"] % 11 + 1, TYPES[p["index"] % 11])
    checks.expect(p["connected"], "%s did not connect" % label)
    checks.expect(not p["connected"] or p["running_at_end"],
                  "%s exited at simulated second %s (status %s)" % (label, p["exit_time"], p["exit_status"]))
    falls.setdefault(label.split()[0], []).append(p["falls"])
    upright.setdefault(label.split()[0], []).append(p["seconds_upright"])
connected = sum(p["connected"] for p in result["players"])
running = sum(p["running_at_end"] for p in result["players"])
game = result["game"]
connect_s = sum(p["connect_wall_s"] or 0 for p in result["players"])
checks.finish("%.0f s after kick-off: %d/22 connected (%.1f s), %d running at the end; falls %s; "
              "upright %s; ball %.1f m; score %d:%d; %.0f s wall%s"
              % (result["seconds_measured"] or 0, connected, connect_s, running,
                 ", ".join("%s %d" % (t, sum(f)) for t, f in falls.items()),
                 ", ".join("%s %.0f %%" % (t, 100 * sum(u) / (len(u) * max(result["seconds_measured"] or 1, 1)))
                           for t, u in upright.items()),
                 result["ball"]["distance_xy"] or 0, game["score_left"], game["score_right"],
                 time.monotonic() - T0,
                 " (after %d connection stalls)" % result["connect_retries"] if result["connect_retries"] else ""))
