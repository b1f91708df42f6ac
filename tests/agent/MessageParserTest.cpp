/*
 * Feeds complete server messages as text to MessageParser and checks what reaches the world state
 * and the robot model, what is left as it was and what is refused. The world state and the parser
 * are built anew for a test, while the AgentModel is the process-wide singleton, so joint and
 * sensor readings outlive a test. Many tests send several messages in a row, because what the next
 * message clears or keeps matters as much as what it sets. The number test at the end needs no
 * fixture: it compares the static reader with strtof.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <functional>
#include <string>

#include "agent/MessageParser.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

// Robot readings are checked through model and the rest through ws. A test that expects a reading
// to be cleared must first set it itself, since model may still hold values from an earlier test.
class MessageParserTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite: the joint names must be loaded before an HJ
  // list can find its joint.
  static void SetUpTestSuite() { testing_support::loadRobot(0); }

  AgentModel& model = Singleton<AgentModel>::getInstance();
  WorldState ws;
  // Must stay declared after ws: members are built in order of declaration, and the parser is
  // given ws and writes into it.
  MessageParser parser{ws};
};

// Compares component by component within eps, as the values pass through float conversion. Pass a
// larger eps where a test compares computed rather than copied values.
void expectVec(const Vector3f& v, float x, float y, float z, float eps = 1e-4f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

TEST_F(MessageParserTest, OnlyTimeRunsTheUpdateAndReportsNoContact) {
  // Set beforehand so that the false below proves the parse cleared it: a foot without an FRP list
  // in the current message counts as not touching.
  model.setFootTouch(Types::LEFT, true);
  ASSERT_TRUE(parser.parseMessage("(time (now 12.5))"));
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 12.5f);
  EXPECT_FLOAT_EQ(ws.clockTime, 12.5f);  // copied by the update
  EXPECT_EQ(ws.cycle, 1);
  EXPECT_FALSE(model.getFootTouch(Types::LEFT));
  EXPECT_FALSE(model.getFootTouch(Types::RIGHT));
  EXPECT_FALSE(model.getToeTouch(Types::LEFT));
  EXPECT_FALSE(model.getToeTouch(Types::RIGHT));

  // A time list without "now" is accepted, but sets the clock to 0 instead of keeping 12.5. With
  // two "now" entries the later one wins.
  ASSERT_TRUE(parser.parseMessage("(time (later 3))"));
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 0);
  ASSERT_TRUE(parser.parseMessage("(time (now 1) (now 2))"));
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 2);
}

TEST_F(MessageParserTest, InertialSensors) {
  ASSERT_TRUE(parser.parseMessage("(GYR (n torso) (rt 1 2 3))(ACC (n torso) (a 4 5 6))"));
  expectVec(model.getGyroRate(), 1, 2, 3);
  expectVec(model.getAccRate(), 4, 5, 6);
  // Lists without values are treated differently: the gyro rate falls back to zero, the
  // acceleration keeps its last reading.
  ASSERT_TRUE(parser.parseMessage("(GYR (n torso))(ACC (n torso))"));
  expectVec(model.getGyroRate(), 0, 0, 0);
  expectVec(model.getAccRate(), 4, 5, 6);
  ASSERT_TRUE(parser.parseMessage("(ACC (n torso) (a 1 2))"));  // too short: unchanged
  expectVec(model.getAccRate(), 4, 5, 6);
}

// The plain names lf and rf feed the feet, while rf1 feeds the right toe. An FRP list with an
// unknown name, such as xx, touches none of the four sensors.
TEST_F(MessageParserTest, ForceSensorsAndJoints) {
  ASSERT_TRUE(parser.parseMessage(
      "(HJ (n hj1) (ax 12.5))(FRP (n lf) (c 0.1 0.2 0.3) (f 4 5 6))(FRP (n xx) (c 1 1 1) (f 1 1 1))"));
  EXPECT_TRUE(model.getFootTouch(Types::LEFT));
  EXPECT_FALSE(model.getFootTouch(Types::RIGHT));
  EXPECT_FALSE(model.getToeTouch(Types::LEFT));
  EXPECT_FALSE(model.getToeTouch(Types::RIGHT));
  expectVec(model.getFootForce(Types::LEFT), 4, 5, 6);
  expectVec(model.getFootContact(Types::LEFT), 0.1f, 0.2f, 0.3f);
  EXPECT_NEAR(model.getJoint(0)->getAngle(), 12.5f, 1e-4);

  // The mere presence of an FRP list means contact, even without "c" or "f"; missing vectors read
  // as zero. The left foot, touching in the message before, is released because it is not named
  // here.
  ASSERT_TRUE(parser.parseMessage("(FRP (n rf1) (f 7 8 9))(FRP (n rf))"));
  EXPECT_FALSE(model.getFootTouch(Types::LEFT));
  EXPECT_TRUE(model.getFootTouch(Types::RIGHT));
  EXPECT_TRUE(model.getToeTouch(Types::RIGHT));
  expectVec(model.getToeForce(Types::RIGHT), 7, 8, 9);
  expectVec(model.getToeContact(Types::RIGHT), 0, 0, 0);
  expectVec(model.getFootForce(Types::RIGHT), 0, 0, 0);
}

TEST_F(MessageParserTest, GameStateList) {
  ASSERT_TRUE(parser.parseMessage(
      "(GS (unum 4) (team left) (t 12.5) (pm KickOff_Left) (bp 1 2 3) (sl 0))"));
  // The number also selects the own player: me must point to the same object that the lookup by
  // number returns.
  EXPECT_EQ(ws.unum, 4);
  EXPECT_EQ(ws.me, ws.getTovariansPlayer(4));
  EXPECT_EQ(ws.gameState->side, 1);
  EXPECT_FLOAT_EQ(ws.gameState->gameTime, 12.5f);
  EXPECT_EQ(ws.gameState->playMode, 1);
  expectVec(ws.gameState->trueBallPosition, 1, 2, 3);

  // Sub-lists without their value are ignored; the rest still counts.
  ASSERT_TRUE(parser.parseMessage("(GS (t) (bp 5 6) (pm) (unum) (team))(GS (pm PlayOn))"));
  // The values of the first message survive the empty sub-lists, and "bp" with two numbers instead
  // of three is dropped whole rather than filled in part.
  EXPECT_FLOAT_EQ(ws.gameState->gameTime, 12.5f);
  expectVec(ws.gameState->trueBallPosition, 1, 2, 3);
  EXPECT_EQ(ws.unum, 4);
  EXPECT_EQ(ws.gameState->playMode, 13);
}

TEST_F(MessageParserTest, VisionObjects) {
  ASSERT_TRUE(parser.parseMessage(
      "(time (now 3.5))(See (F1L (pol 10 20 -5)) (G2R (pol 1 2 3) (pol 4 5 6)) (B (pol 2 0 0)) "
      "(B (pol 3 0 0)) (L (pol 1 0 0) (pol 2 10 0)) (L (pol 5 5 5) (pol 6 6 6) (pol 7 7 7)) "
      "(Q (pol 1 1 1)) (mypos 1 2 0.5) (ballpos 3 4 0.1) (myorien 30))"));
  // The vision time is taken from the time list of the same message, so a See list stamps it with
  // 3.5.
  EXPECT_FLOAT_EQ(ws.lastVisionTime, 3.5f);
  EXPECT_TRUE(ws.flags[2]->seen);
  // Polar values are stored as sent, with no change of sign. F1L lands in slot 2 of the flags and
  // G2R in slot 1 of the goal posts.
  expectVec(ws.flags[2]->relativePosition, 10, 20, -5);
  EXPECT_FALSE(ws.flags[0]->seen);
  EXPECT_TRUE(ws.goalPosts[1]->seen);
  expectVec(ws.goalPosts[1]->relativePosition, 4, 5, 6);  // the last "pol" counts
  EXPECT_TRUE(ws.ball->seen);
  expectVec(ws.ball->relativePosition, 3, 0, 0);  // the second ball counts
  ASSERT_EQ(ws.seenLines.size(), 2u);
  expectVec(ws.seenLines[0].end, 2, 10, 0);
  expectVec(ws.seenLines[1].start, 7, 7, 7);  // first, third, ... give the start
  expectVec(ws.seenLines[1].end, 6, 6, 6);
  // True positions and the orientation are mirrored on the way in: y and the angle change sign, so
  // (1, 2) becomes (1, -2) and 30 becomes -30. The polar values above are not.
  expectVec(ws.myTruePosition, 1, -2, 0.5f);
  expectVec(ws.ballTruePosition, 3, -4, 0.1f);
  EXPECT_FLOAT_EQ(ws.myTrueOrientation, -30);

  // The next message clears the lines and the seen flags.
  ASSERT_TRUE(parser.parseMessage("(time (now 3.52))"));
  EXPECT_TRUE(ws.seenLines.empty());
  EXPECT_FALSE(ws.ball->seen);
  EXPECT_FALSE(ws.flags[2]->seen);
}

TEST_F(MessageParserTest, MalformedObjectsAreSkippedAlone) {
  ASSERT_TRUE(parser.parseMessage(
      "(time (now 7))(See (B (pol 1 2)) (F1R) (F2R (pol 1 2 3) (pol 1)) (G1L (x 1 2 3)) "
      "(L (pol 1 2 3)) (L (pol 1 2) (pol 1 2 3)) (mypos 1 2) (ballpos) (myorien) "
      "(P (team Opp) (id 3) (head (pol 1 0 0))) (G2L (pol 5 6 7)))(GS (t 8))"));
  EXPECT_FALSE(ws.ball->seen);
  EXPECT_FALSE(ws.flags[0]->seen);
  EXPECT_FALSE(ws.flags[1]->seen);  // its last "pol" is malformed
  EXPECT_FALSE(ws.goalPosts[2]->seen);
  // One line has a single point, the other a first point with two numbers; a line needs two
  // complete points to be stored.
  EXPECT_TRUE(ws.seenLines.empty());
  expectVec(ws.myTruePosition, 0, 0, 0);
  EXPECT_FLOAT_EQ(ws.myTrueOrientation, 0);
  // What was well formed in the same message took effect.
  EXPECT_TRUE(ws.goalPosts[3]->seen);
  // The time list before the broken See list and the GS list after it both count, so a bad object
  // costs no more than itself.
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 7);
  EXPECT_FLOAT_EQ(ws.gameState->gameTime, 8);
  // The opponent with id 3 is found under number 1, because opponents are numbered in the order
  // they are first seen.
  EXPECT_TRUE(ws.getOpponentPlayer(1)->head.seen);
}

TEST_F(MessageParserTest, PlayersOwnTeamAndOpponentNumbering) {
  // The team name must be set first, as it decides whether a P list is a teammate or an opponent.
  ws.setTeam("Test");
  ASSERT_TRUE(parser.parseMessage(
      "(See (P (team Opp) (id 9) (head (pol 2 0 0)) (rlowerarm (pol 2 10 0))) "
      "(P (team Test) (id 5) (lfoot (pol 3 0 0))) (P (team Opp) (id 4) (rfoot (pol 4 0 0))) "
      "(P (team Opp) (id 12) (head (pol 1 1 1))) (P (team Opp) (id 0) (head (pol 1 1 1))))"));
  // Four opponent ids are sent, but 12 and 0 lie outside 1 to 11 and must not use up a number.
  EXPECT_EQ(ws.opponentNumbers.size(), 2u);
  EXPECT_EQ(ws.opponentNumbers[9], 1);
  EXPECT_EQ(ws.opponentNumbers[4], 2);
  EXPECT_EQ(ws.opponentName, "Opp");
  Player* o1 = ws.getOpponentPlayer(1);
  EXPECT_TRUE(o1->head.seen);
  EXPECT_TRUE(o1->rightLowerArm.seen);
  expectVec(o1->head.relativePosition, 2, 0, 0);
  EXPECT_TRUE(ws.getOpponentPlayer(2)->rightFoot.seen);
  // Teammates keep their own id: 5 stays 5, unlike the renumbered opponents.
  EXPECT_TRUE(ws.getTovariansPlayer(5)->leftFoot.seen);
  EXPECT_EQ(ws.teammates.size(), 12u);
  EXPECT_EQ(ws.opponents.size(), 11u);

  // Now id 4 comes first and id 9 shows no body part, yet both keep the numbers given in the
  // message before.
  ASSERT_TRUE(parser.parseMessage("(See (P (team Opp) (id 4) (head (pol 1 0 0))) (P (team Opp) (id 9)))"));
  EXPECT_EQ(ws.opponentNumbers[9], 1);
  EXPECT_TRUE(ws.getOpponentPlayer(2)->head.seen);
  EXPECT_EQ(ws.opponentNumbers.size(), 2u);
}

TEST_F(MessageParserTest, HearLists) {
  ws.setTeam("Test");
  ASSERT_TRUE(parser.parseMessage("(hear Test 12.3 self abcdefghijklmnopqrst)"));
  // "self" is recognised with the team name in front of the time and, in the next message, without
  // it.
  EXPECT_TRUE(parser.heardSelf);
  ASSERT_TRUE(parser.parseMessage("(hear 12.3 self abc)"));
  EXPECT_TRUE(parser.heardSelf);
  // Short lists, odd texts from other teams: skipped, and later lists still count.
  ASSERT_TRUE(parser.parseMessage(
      "(hear)(hear Test)(hear Test 1.0)(hear Test 1.0 -20)(hear magma 1.0 -30 \"x'y;z\\\")"
      "(time (now 4.25))"));
  // The flag belongs to the latest message: it was true before and none of these lists is a "self"
  // one.
  EXPECT_FALSE(parser.heardSelf);
  EXPECT_EQ(parser.pendingMessage, nullptr);
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 4.25f);
}

TEST_F(MessageParserTest, OutsideTeamHearTextIsScrubbed) {
  struct Case {
    const char* text;
    const char* scrubbed;
  };
  // Positions count from the "(" of the list as 0. The stretch starts at 20, so in the third case
  // x, y, z at 17 to 19 stay and "(w" at 20 and 21 becomes AA. In the second case 35 characters
  // end at 54, the z, and "kept" from 55 on stays.
  const Case cases[] = {
      // From 20 characters after "(hear magma" to the next ")": the "(" no longer opens a list.
      {"(hear magma 12.34 -37.50 x(y)(time (now 1))", "(hear magma 12.34 -37.50 AAA)(time (now 1))"},
      // Digits, blanks, "." and "-" stay; at most 35 characters are looked at.
      {"(hear magma 0.00 -1.50 ab-1.5 2cdefghijklmnopqrstuvwxyzkept)",
       "(hear magma 0.00 -1.50 AA-1.5 2AAAAAAAAAAAAAAAAAAAAAAAAkept)"},
      // Counted from the start of the first occurrence, a longer name included; later ones stay.
      {"(time (now 1))(hear magmaX 5 6 xyz(w)(hear magma 12.34 -37.50 x(y)",
       "(time (now 1))(hear magmaX 5 6 xyzAA)(hear magma 12.34 -37.50 x(y)"},
      // The end of the text ends the stretch too.
      {"(hear magma 0.00 -1.50 ab", "(hear magma 0.00 -1.50 AA"},
      {"(hear magma 1 2 x", "(hear magma 1 2 x"},
      // A false start just before the list does not hide it.
      {"(hear (hear magma 0.00 -1.50 ab", "(hear (hear magma 0.00 -1.50 AA"},
      {"(hear magm(hear magma 0.00 -1.50 ab", "(hear magm(hear magma 0.00 -1.50 AA"},
      {"(hear Magma 12.34 -37.50 x(y)", "(hear Magma 12.34 -37.50 x(y)"},
      // A list too short to reach the stretch: the lists after it are not touched.
      {"(hear magma 1)(See (B (pol 1 2 3)))", "(hear magma 1)(See (B (pol 1 2 3)))"},
  };
  for (const Case& c : cases) {
    // Scrubbing changes the string in place and keeps its length, so the test works on a copy.
    std::string text = c.text;
    MessageParser::scrubOutsideHear(text);
    EXPECT_EQ(text, c.scrubbed) << c.text;
  }

  // The list parses and the rest of the message counts; the caller's text stays as it was.
  ws.setTeam("Test");
  const std::string message = "(hear magma 12.34 -37.50 x(y)(time (now 4.25))";
  ASSERT_TRUE(parser.parseMessage(message));
  EXPECT_EQ(message, "(hear magma 12.34 -37.50 x(y)(time (now 4.25))");
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 4.25f);
  EXPECT_EQ(parser.pendingMessage, nullptr);
  // Another team's name is not scrubbed: "(y)" is then a list of its own, the hear list is never
  // closed, and the whole message is refused.
  EXPECT_FALSE(parser.parseMessage("(hear other 12.34 -37.50 x(y)(time (now 5))"));
}

// Each cycle's joint angles reach the joints named, whatever the order, unknown names or a
// message with more joints than usual.
TEST_F(MessageParserTest, HingeJointAnglesGoToTheNamedJoints) {
  // Ids are looked up by name, so the test does not depend on the order in which the robot's
  // joints are loaded.
  const int hj1 = model.getHingeJointId("hj1"), hj2 = model.getHingeJointId("hj2");
  ASSERT_GE(hj1, 0);
  ASSERT_GE(hj2, 0);
  ASSERT_TRUE(parser.parseMessage("(time (now 1))(HJ (n hj1) (ax 10))(HJ (n hj2) (ax 20))"));
  EXPECT_FLOAT_EQ(model.getJoint(hj1)->getAngle(), 10);
  EXPECT_FLOAT_EQ(model.getJoint(hj2)->getAngle(), 20);
  ASSERT_TRUE(parser.parseMessage("(time (now 2))(HJ (n hj2) (ax 21))(HJ (n hj1) (ax 11))"));
  EXPECT_FLOAT_EQ(model.getJoint(hj1)->getAngle(), 11);
  EXPECT_FLOAT_EQ(model.getJoint(hj2)->getAngle(), 21);
  // The unknown name and the list without a name are skipped without shifting the one after them.
  // hj2 is not sent and keeps its 21.
  ASSERT_TRUE(parser.parseMessage("(time (now 3))(HJ (n zz) (ax 5))(HJ (ax 6))(HJ (n hj1) (ax 12))"));
  EXPECT_FLOAT_EQ(model.getJoint(hj1)->getAngle(), 12);
  EXPECT_FLOAT_EQ(model.getJoint(hj2)->getAngle(), 21);
  std::string many = "(time (now 4))";
  // Even i goes to hj1 and odd i to hj2, so the last values written are 38 and 39.
  for (int i = 0; i < 40; ++i) many += "(HJ (n hj" + std::to_string(1 + i % 2) + ") (ax " + std::to_string(i) + "))";
  ASSERT_TRUE(parser.parseMessage(many));
  EXPECT_FLOAT_EQ(model.getJoint(hj1)->getAngle(), 38);
  EXPECT_FLOAT_EQ(model.getJoint(hj2)->getAngle(), 39);
  testing_support::loadRobot(0);  // the names are read again: kept ids are looked up anew
  ASSERT_TRUE(parser.parseMessage("(time (now 5))(HJ (n hj2) (ax 22))(HJ (n hj1) (ax 13))"));
  EXPECT_FLOAT_EQ(model.getJoint(hj1)->getAngle(), 13);
  EXPECT_FLOAT_EQ(model.getJoint(hj2)->getAngle(), 22);
}

TEST_F(MessageParserTest, SyntaxErrorsAndUnknownLists) {
  // Leaves one stored line behind, so that the empty list further down shows it was cleared even
  // though the later texts were refused.
  ASSERT_TRUE(parser.parseMessage("(time (now 1))(See (L (pol 1 0 0) (pol 2 0 0)))"));
  ASSERT_EQ(ws.seenLines.size(), 1u);
  const int cycle = ws.cycle;
  EXPECT_FALSE(parser.parseMessage("(time (now 2)"));
  EXPECT_FALSE(parser.parseMessage(""));
  // Balanced brackets are not enough: 70 nested levels are refused as well.
  EXPECT_FALSE(parser.parseMessage(std::string(70, '(') + std::string(70, ')')));
  EXPECT_EQ(parser.rejectedMessages(), 3u);
  EXPECT_TRUE(ws.seenLines.empty());  // cleared before the parse
  EXPECT_EQ(ws.cycle, cycle);          // no update for a rejected text
  // "(now 2)" was complete before the missing bracket, yet the clock stays at 1: a refused text
  // must not take effect in part.
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 1);

  ASSERT_TRUE(parser.parseMessage("(foo 1)(foo 2)(bar)(time (now 3))"));
  // Counts occurrences, not distinct names: foo twice and bar once give 3. Unknown lists do not
  // make the message fail.
  EXPECT_EQ(parser.unknownLists(), 3u);
  EXPECT_FLOAT_EQ(ws.gameState->clockTime, 3);
}

// Bit for bit what strtof reads: the server's decimals (fast path) and every other form (passed on).
TEST(MessageParserNumbers, ReadFloatIsStrtofBitForBit) {
  // Compares the bits through memcpy, because == would take -0 for 0 and would call two equal NaNs
  // different.
  auto expectSame = [](const std::string& t) {
    const float got = MessageParser::readFloat(t.c_str(), t.size()), want = std::strtof(t.c_str(), nullptr);
    std::uint32_t g, w;
    std::memcpy(&g, &got, 4);
    std::memcpy(&w, &want, 4);
    EXPECT_EQ(g, w) << "'" << t << "': " << got << " vs " << want;
  };
  // 16777216 is 2^24, above which a float no longer holds every whole number: 16777217 rounds to
  // 16777216. The fractions with 10 and 11 places lie on both sides of 10^10, the largest power of
  // ten a float holds exactly.
  for (const char* t :
       {"0", "-0", "-0.00", "+0.5", ".5", "-.5", "5.", "-", "+", ".", "", "12.34", "-59.97", "398.36", "16777216",
        "16777217", "-16777217", "167772161", "1677721.7", "0.0000000001", "0.00000000001", "1.0000000001",
        "0.1234567891", "1e3", "-1.5E-2", "inf", "-nan", "0x1p3", " 7", "7 ", "1.2.3", "1-2", "9999999999", "abc",
        "00000000000000000000001.25", "3.4028235e38", "1e-45", "0.1", "0.2", "0.3", "8388609.5", "16777215.9"})
    expectSame(t);
  // Server forms and a little past the fast path: up to 8 digits, 0 to 12 after the point, both signs.
  std::mt19937 rng(44);
  // The generator has a fixed seed, so a run that fails can be repeated with the same texts.
  for (int i = 0; i < 300000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 8), fraction = static_cast<int>(rng() % 13);
    std::string t = rng() % 2 ? "-" : "";
    std::string d;
    for (int k = 0; k < digits; ++k) d += static_cast<char>('0' + rng() % 10);
    // Puts the point so that "fraction" digits follow it. With d = 123, fraction 5 gives 0.00123,
    // fraction 3 gives 0.123, fraction 1 gives 12.3 and fraction 0 gives 123 without a point.
    if (fraction >= digits)
      t += "0." + std::string(static_cast<size_t>(fraction - digits), '0') + d;
    else
      t += d.substr(0, static_cast<size_t>(digits - fraction)) + (fraction ? "." + d.substr(digits - fraction) : "");
    expectSame(t);
    // Stops at the first mismatch; otherwise one error could print up to 300000 failures.
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace

