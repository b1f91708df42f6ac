"""One player each of robot types 0, 2 and 4 stands through 30 s of BeforeKickOff: no kick-off is
sent, so nobody walks; every robot must stay upright the whole time."""
import realserver as rs

rs.require_server()
checks = rs.Checks("realserver_standing")
players = [rs.player(1, 0), rs.player(2, 2), rs.player(3, 4)]
result = rs.run_trial("t-standing", players, 30)
figures = []
for p in result["players"]:
    label = "type %d" % p["robot_type"] if p.get("robot_type") is not None else "player %d" % p["index"]
    checks.expect(p["connected"] and p["running_at_end"], "%s did not play to the end" % label)
    checks.expect(p["falls"] == 0, "%s fell %d times" % (label, p["falls"]))
    checks.expect(p["seconds_upright"] >= result["seconds_measured"] - 0.05,
                  "%s upright %.2f of %.2f s" % (label, p["seconds_upright"], result["seconds_measured"]))
    figures.append("%s upright %.1f s, falls %d" % (label, p["seconds_upright"], p["falls"]))
checks.finish("%.0f s BeforeKickOff: %s" % (result["seconds_measured"], "; ".join(figures)))
