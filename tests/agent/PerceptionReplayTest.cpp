// Replays every recorded server message through the parser and the world update, each file in
// a fresh process so that the process-wide world state and body model start clean.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent/MessageParser.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "support/PerceptionFiles.h"
#include "support/RobotSetup.h"
#include "support/ReplayChecks.h"
#include "world/WorldState.h"

namespace {

// Feeds recorded messages one by one to a MessageParser and, after each, compares the WorldState
// and AgentModel singletons with what the message text contains and with general value ranges. A
// parameterized test starts replay in a child process for each recording; replay sets up robot and
// team, runs the loop and reports through the shared checks object. Some checks compare with the
// message before, so the lines have to be replayed in order.
struct Replay {
  const char* file;
  unsigned robotType;
  const char* team;
  int side;
};

// Shared by checkPlayer and replay. GoogleTest assertions in a death-test child do not reach the
// parent's result, so the outcome has to travel by exit code. The last argument is the zero-based
// message index; checks on a whole recording pass 0.
testing_support::ReplayChecks checks;

bool finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool unit(float c) { return c >= 0 && c <= 1; }
// Half-open, so a heading straight back must be stored as -180, not 180. NaN fails both
// comparisons and is caught as well.
bool direction(float d) { return d >= -180 && d < 180; }
bool has(const std::string& m, const std::string& s) { return m.find(s) != std::string::npos; }

size_t count(const std::string& m, const std::string& s) {
  size_t n = 0;
  for (size_t at = m.find(s); at != std::string::npos; at = m.find(s, at + 1)) ++n;
  return n;
}

// The distance of the first "(B (pol d" in a message, or -1.
float ballPolDistance(const std::string& m) {
  // The offset 8 is the length of the search text, so the conversion starts at the first number
  // and stops at the blank behind it.
  const size_t at = m.find("(B (pol ");
  return at == std::string::npos ? -1 : std::strtof(m.c_str() + at + 8, nullptr);
}

void checkPlayer(const Player* p, size_t line) {
  // The braced list needs one common element type; the cast brings the player itself to the type
  // of its body parts.
  for (const MobileObject* o : {static_cast<const MobileObject*>(p), &p->head, &p->leftFoot, &p->rightFoot,
                                &p->leftLowerArm, &p->rightLowerArm}) {
    checks.check(finite(o->position), "player position finite", line);
    checks.check(unit(o->confidence), "player confidence in [0, 1]", line);
  }
  checks.check(direction(p->direction) && direction(p->relativeDirection), "player directions", line);
}

void replay(const Replay& r) {
  testing_support::loadRobot(r.robotType);
  WorldState& ws = Singleton<WorldState>::getInstance();
  AgentModel& model = Singleton<AgentModel>::getInstance();
  ws.setTeam(r.team);
  MessageParser parser;

  const std::vector<std::string> lines = readPerceptionFile(r.file);
  // An empty recording would skip the loop and with it every check per message, so a minimum
  // length is required.
  checks.check(lines.size() >= 300, "recording present", 0);
  bool sideKnown = false;
  // Negative means that there is no earlier message; the step width is checked from the second
  // message on.
  float lastClock = -1;
  float lastBallConfidence = ws.ball->confidence;
  bool sawSelf = false, sawOther = false;

  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& m = lines[i];
    const bool ok = parser.parseMessage(m);
    checks.check(ok, "message accepted", i);

    checks.check(ws.clockTime > lastClock, "clock time increases", i);
    if (lastClock >= 0) checks.check(ws.clockTime - lastClock < 0.035f, "clock steps one or two cycles", i);
    lastClock = ws.clockTime;
    checks.check(ws.gameTime >= 0 && ws.gameTime <= 600, "game time in [0, 600]", i);
    if (has(m, "(pm BeforeKickOff)")) checks.check(ws.gameState->playMode == 0, "play mode 0", i);
    if (has(m, "(pm PlayOn)")) checks.check(ws.gameState->playMode == 13, "play mode 13", i);
    // Stays set once a message has named the side, and is set before the test below, so that the
    // naming message is already checked itself.
    if (has(m, "(team left)") || has(m, "(team right)")) sideKnown = true;
    if (sideKnown) {
      checks.check(ws.gameState->side == r.side, "side", i);
      checks.check(ws.me == ws.getTovariansPlayer(1) && ws.unum == 1, "me is team-mate 1", i);
    }

    for (int j = 0; j < model.getNumberOfJoints(); ++j) {
      const Joint* joint = model.getJoint(j);
      // The model may have no joint at an index; such gaps are skipped.
      if (!joint) continue;
      checks.check(std::isfinite(joint->getAngle()), "joint angle finite", i);
      checks.check(joint->getAngle() >= joint->getMin() - 10 && joint->getAngle() <= joint->getMax() + 10,
            "joint " + joint->getPerceptor() + " within 10 degrees of its range", i);
    }
    checks.check(finite(model.getGyroRate()) && finite(model.getAccRate()), "inertial sensors finite", i);
    for (Types::Side s : {Types::LEFT, Types::RIGHT}) {
      checks.check(finite(model.getFootForce(s)) && finite(model.getFootContact(s)), "foot force finite", i);
      checks.check(finite(model.getToeForce(s)), "toe force finite", i);
    }
    // Equality checks both ways: a message without the entry must leave the flag false, so a touch
    // may not linger from an earlier cycle. The closing bracket keeps "(n lf)" from matching the
    // toe entry "(n lf1)".
    checks.check(model.getFootTouch(Types::LEFT) == has(m, "(n lf)"), "left foot touch", i);
    checks.check(model.getFootTouch(Types::RIGHT) == has(m, "(n rf)"), "right foot touch", i);
    checks.check(model.getToeTouch(Types::LEFT) == has(m, "(n lf1)"), "left toe touch", i);
    checks.check(model.getToeTouch(Types::RIGHT) == has(m, "(n rf1)"), "right toe touch", i);

    if (has(m, "(See")) {
      checks.check(ws.lastVisionTime == ws.clockTime, "vision time", i);
      // The order has to match the index order of ws.landmarks, because k selects from both.
      static const char* const names[8] = {"F1R", "F2R", "F1L", "F2L", "G1R", "G2R", "G1L", "G2L"};
      for (int k = 0; k < 8; ++k)
        checks.check(ws.landmarks[k]->seen == has(m, std::string("(") + names[k] + " (pol"),
              std::string("landmark seen flag ") + names[k], i);
      checks.check(ws.ball->seen == has(m, "(B (pol"), "ball seen flag", i);
      checks.check(ws.seenLines.size() == count(m, "(L (pol"), "one seen line per L", i);
      const float d = ballPolDistance(m);
      if (d >= 0) checks.check(std::fabs(ws.ball->relativePosition.length() - d) < 1e-3f, "ball distance", i);
    }

    // A ball seen in a localised cycle takes the own confidence; otherwise it only decays.
    if (ws.me->lastUpdateCycle == ws.cycle && ws.ball->seen)
      checks.check(ws.ball->confidence == ws.me->confidence, "ball confidence from the own pose", i);
    else
      checks.check(std::fabs(ws.ball->confidence - lastBallConfidence * 0.95f) < 1e-6f, "ball confidence decays", i);
    // Stored only after the comparison above, which needs the previous value. From 0.8, an unseen
    // ball must come out at 0.76 in the next message.
    lastBallConfidence = ws.ball->confidence;

    checks.check(finite(ws.ball->position) && finite(ws.ball->relativePosition), "ball finite", i);
    checks.check(unit(ws.ball->confidence), "ball confidence", i);
    checks.check(std::isfinite(ws.myPosition.x) && std::isfinite(ws.myPosition.y), "own position finite", i);
    checks.check(std::isfinite(ws.distanceToBall) && std::isfinite(ws.distanceToOpponentGoal), "distances finite", i);
    checks.check(ws.opponentPressure >= 0 && ws.opponentPressure <= 5, "pressure in [0, 5]", i);
    for (float d : {ws.directionToBall, ws.myOrientation, ws.directionToOpponentGoal, ws.directionToOwnGoal,
                    ws.relativeDirectionToBall, ws.relativeDirectionToOpponentGoal, ws.relativeDirectionToOwnGoal,
                    ws.footDirectionToBall, ws.relativeFootDirectionToBall, ws.feetCenterDirectionToBall,
                    ws.relativeFeetDirectionToBall})
      checks.check(direction(d), "direction in [-180, 180)", i);
    for (auto it = ws.beginPlayers(); it != ws.endPlayers(); ++it) checkPlayer(it->second, i);
    for (auto it = ws.beginOpponents(); it != ws.endOpponents(); ++it) checkPlayer(it->second, i);

    if (has(m, " self ")) {
      checks.check(parser.heardSelf, "own say message heard", i);
      sawSelf = true;
    } else {
      checks.check(!parser.heardSelf, "no own say message", i);
    }
    if (has(m, "(hear") && !has(m, " self ")) sawOther = true;
    checks.check(parser.pendingMessage == nullptr, "no team message decoded", i);
  }
  checks.check(parser.rejectedMessages() == 0, "no message rejected", 0);
  checks.check(parser.unknownLists() == 0, "no unknown list", 0);

  // Guards against the hear checks passing without being exercised: this recording must contain
  // own and other hear lists.
  if (std::string(r.file) == "multi-A.txt") {
    checks.check(sawSelf && sawOther, "both kinds of hear list seen", 0);
    checks.check(ws.opponentName == "Opp", "opponent name", 0);
    checks.check(ws.opponentNumbers.size() >= 1 && ws.opponentNumbers[1] == 1, "opponent 1 is internal 1", 0);
  }
  // Has to be the last step: if replay returned normally, EXPECT_EXIT would fail because the child
  // did not exit.
  checks.exitChild();
}

class PerceptionReplay : public ::testing::TestWithParam<Replay> {};

// The threadsafe style runs the test binary again for the child instead of continuing from a fork,
// so nothing from the parent's singletons is carried over. The empty pattern accepts any error
// output; only exit code 0 counts.
TEST_P(PerceptionReplay, EveryMessageLeavesASaneWorld) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(replay(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Recordings, PerceptionReplay,
                         ::testing::Values(Replay{"perceptions-type0.txt", 0, "Test", 1},
                                           Replay{"perceptions-type0-rt.txt", 0, "Test", 1},
                                           Replay{"perceptions-type4.txt", 4, "Test", 1},
                                           Replay{"multi-A.txt", 0, "Test", 1},
                                           Replay{"multi-B.txt", 4, "Opp", 2}),
                         [](const ::testing::TestParamInfo<Replay>& info) {
                           // GoogleTest allows only letters, digits and underscores in parameter
                           // names, so "multi-A.txt" becomes "multi_A_txt". The cast to unsigned
                           // char avoids undefined behaviour of isalnum for negative values.
                           std::string n = info.param.file;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
