"""Our eleven (robot types 0,0,0,2,2,2,4,4,4,0,2) alone on the pitch for 120 s after our kick-off: every player
must play to the end and the ball must travel. Ball travel measured 14.0-18.7 m in five trials (before the kicks
were tuned: 0.3 m), so the floor sits at about half of that; falls and goals are printed only (3-10 of 10 field
players fell, mostly walking to their places far from the ball; tools/ballplay/measure.py eleven)."""
import realserver as rs

TYPES = [0, 0, 0, 2, 2, 2, 4, 4, 4, 0, 2]
LEAST_TRAVEL = 8.0

rs.require_server()
checks = rs.Checks("realserver_ball_eleven")
result = rs.run_trial("t-ball-2", [rs.player(u, TYPES[u - 1]) for u in range(1, 12)], 120, kickoff="Left")
for p in result["players"]:
    checks.expect(p["connected"] and p["running_at_end"], "player %d did not play to the end" % (p["index"] + 1))
travel = result["ball"]["distance_xy"]
checks.expect(travel >= LEAST_TRAVEL, "the ball travelled %.2f m, expected at least %.0f m" % (travel, LEAST_TRAVEL))
field = [p for p in result["players"] if p.get("unum") not in (None, 1)]
fallen = sum(1 for p in field if p["falls"] > 0)
game = result["game"]
checks.finish("%.0f s: ball travelled %.2f m, %d of %d field players fell, score %s:%s"
              % (result["seconds_measured"], travel, fallen, len(field), game["score_left"], game["score_right"]))
