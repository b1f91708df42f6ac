/*
 * Tests the 20-character text in which players tell each other about the ball, themselves and
 * other players. AgentComm packs an AgentMessage into bit fields and puts a check character last;
 * decode returns a new message, or null if the text does not fit. The check depends on the game
 * time and side in the WorldState singleton, so the tests set both with at() before encoding, and
 * again to play a receiver at another time or on the other side. One test sends a text through
 * MessageParser into separate world states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "agent/AgentComm.h"
#include "agent/MessageParser.h"
#include "geometry/Singleton.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

// The codec reads the game time and side of the process-wide world state.
class AgentCommTest : public ::testing::Test {
 protected:
  void SetUp() override { at(100.0f, 1); }
  void at(float gameTime, int side) {
    shared.gameTime = gameTime;
    shared.gameState->side = side;
  }
  // decode returns a raw pointer that the caller must free; null becomes an empty pointer.
  std::unique_ptr<AgentMessage> decode(const std::string& text) {
    return std::unique_ptr<AgentMessage>(comm.decode(text));
  }

  WorldState& shared = Singleton<WorldState>::getInstance();
  AgentComm& comm = Singleton<AgentComm>::getInstance();
};

// Gives the value expected after a trip through a bit field: shift, scale, round down, clamp to
// the bits, and back. The result is the lower edge of a step: x = 0.05 gives floor(15.05 * 8) =
// 120, which reads back as 0. A value past the top stays at the highest step.
float cell(float v, float offset, float scale, int bits) {
  float q = std::floor((v + offset) * scale);
  q = std::min(std::max(q, 0.0f), static_cast<float>((1 << bits) - 1));
  return q / scale - offset;
}
// x has steps of 1/8 m from -15 to 16.875, y steps of 1/6 m from -10 to about 11.17, and velocity
// steps of 0.1 from -1.5 to 4.8.
float qx(float x) { return cell(x, 15, 8, 8); }
float qy(float y) { return cell(y, 10, 6, 7); }
float qv(float v) { return cell(v, 1.5f, 10, 6); }

PlayerInfo entry(int id, int team, float x, float y, float z, int conf) {
  PlayerInfo p;
  p.id = id;
  p.team = team;
  p.position = Vector3f(x, y, z);
  p.confidence = conf;
  return p;
}

TEST_F(AgentCommTest, RoundTripQuantisesEveryField) {
  struct Case {
    int type;
    float bx, by, vx, vy;
    int bconf, self;
    float sx, sy, sz, so;
    std::vector<PlayerInfo> entries;
    int passPlayer;
    float px, py;
  };
  const std::vector<Case> cases = {
      {0, -15, -10, -1.5f, -1.5f, 0, 0, -15, -10, 0, -180, {}, -1, 0, 0},
      {0, 16.9f, 11.2f, 4.83f, 4.83f, 7, 15, 16.9f, 11.2f, 0.3f, 179.9f,
       {entry(10, 1, 16.9f, 11.2f, 1, 7)}, -1, 0, 0},
      {0, 0.05f, 0.05f, 0.03f, -0.97f, 3, 6, -3.21f, 4.44f, 0.5f, 33,
       {entry(0, 0, -15, -10, 0, 0), entry(5, 1, 2.55f, -3.3f, 0.3f, 4)}, -1, 0, 0},
      {1, 7.3f, -2.2f, 0.53f, 0.13f, 5, 8, 1.06f, -0.95f, 0, -91, {}, 9, 14.85f, -9.85f},
      {1, -7.3f, 2.2f, 2.03f, 1.13f, 2, 1, -1.06f, 0.95f, 0, 91, {entry(3, 0, 12.3f, 5.55f, 1, 6)}, 11, -4.4f,
       3.3f},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    AgentMessage m(c.type);
    // The message has no bits for the ball's height or vertical speed, so these non-zero values
    // must come back as 0.
    m.setBallPosition(Vector3f(c.bx, c.by, 0.7f));
    m.setBallVelocity(Vector3f(c.vx, c.vy, 0.3f));
    m.setBallConfidence(c.bconf);
    m.setSelfId(c.self);
    m.setSelfPosition(Vector3f(c.sx, c.sy, c.sz));
    m.setSelfOrientation(c.so);
    for (const PlayerInfo& p : c.entries) m.addPlayerInfo(p);
    m.setPassPlayer(c.passPlayer);
    m.setPassPosition(Vector(c.px, c.py));

    const std::string text = comm.encode(m);
    ASSERT_EQ(text.size(), 20u);
    for (char ch : text) EXPECT_NE(std::string(AgentComm::allowed).find(ch), std::string::npos);
    // The first character holds the four header bits and the first two type bits; shifting out the
    // latter leaves the header.
    EXPECT_EQ(comm.alphabetIndex[static_cast<unsigned char>(text[0])] >> 2, 10);  // header 1010

    std::unique_ptr<AgentMessage> d = decode(text);
    ASSERT_NE(d, nullptr) << text;
    EXPECT_EQ(d->getMsgType(), c.type);
    EXPECT_NEAR(d->ballPosition.x, qx(c.bx), 1e-4);
    EXPECT_NEAR(d->ballPosition.y, qy(c.by), 1e-4);
    EXPECT_FLOAT_EQ(d->ballPosition.z, 0);
    EXPECT_NEAR(d->ballVelocity.x, qv(c.vx), 1e-4);
    EXPECT_NEAR(d->ballVelocity.y, qv(c.vy), 1e-4);
    EXPECT_FLOAT_EQ(d->ballVelocity.z, 0);
    EXPECT_EQ(d->getBallConfidence(), c.bconf);
    EXPECT_EQ(d->getSelfId(), c.self);
    EXPECT_NEAR(d->selfPosition.x, qx(c.sx), 1e-4);
    EXPECT_NEAR(d->selfPosition.y, qy(c.sy), 1e-4);
    // The own height is a single bit that is set for anything above 0, so 0.3 comes back as 1.
    EXPECT_FLOAT_EQ(d->selfPosition.z, c.sz > 0 ? 1 : 0);
    // Orientation has steps of 10 degrees counted from -180: 33 gives floor(3.3 + 18) = 21, which
    // reads back as 30.
    EXPECT_NEAR(d->getSelfOrientation(), std::floor(c.so / 10 + 18) * 10 - 180, 1e-4);
    ASSERT_EQ(d->playersInfo.size(), c.entries.size());
    for (size_t k = 0; k < c.entries.size(); ++k) {
      const PlayerInfo& e = c.entries[k];
      const PlayerInfo& g = d->playersInfo[k];
      EXPECT_EQ(g.id, e.id);
      EXPECT_EQ(g.team, e.team);
      EXPECT_NEAR(g.position.x, qx(e.position.x), 1e-4);
      EXPECT_NEAR(g.position.y, qy(e.position.y), 1e-4);
      // Unlike the own height, an entry's height is cut to an integer first, so 0.3 comes back as
      // 0.
      EXPECT_FLOAT_EQ(g.position.z, static_cast<float>(static_cast<int>(e.position.z) & 1));
      EXPECT_EQ(g.confidence, e.confidence);
    }
    if (c.type == 1) {
      EXPECT_EQ(d->getPassPlayer(), c.passPlayer);
      // Decoding sets the pass point through the pitch clamp again.
      EXPECT_NEAR(d->passPosition.x, std::min(std::max(qx(c.px), -14.9f), 14.9f), 1e-4);
      // For y = -9.85 the step begins at -10, and the clamp turns that into -9.9.
      EXPECT_NEAR(d->passPosition.y, std::min(std::max(qy(c.py), -9.9f), 9.9f), 1e-4);
    } else {
      EXPECT_EQ(d->getPassPlayer(), -1);
    }
  }
}

// Out-of-range input must stop at the end of its field. x = 17 would be step 256, which does not
// fit in 8 bits, so it becomes 255, or 16.875. A NaN ends up in step 0, here -15.
TEST_F(AgentCommTest, FieldLimitsClampAndEntryCounts) {
  AgentMessage m(0);
  m.setBallPosition(Vector3f(17, -30, 0));
  m.setBallVelocity(Vector3f(9, -9, 0));
  m.setBallConfidence(12);
  m.setSelfId(-3);
  m.setSelfPosition(Vector3f(std::nanf(""), 50, 0.3f));
  m.setSelfOrientation(-175);
  for (int i = 0; i < 3; ++i) m.addPlayerInfo(entry(i + 1, 0, i, i, 0.3f, 3));
  std::unique_ptr<AgentMessage> d = decode(comm.encode(m));
  ASSERT_NE(d, nullptr);
  EXPECT_NEAR(d->ballPosition.x, 16.875f, 1e-5);  // clamped, not wrapped to -15
  EXPECT_NEAR(d->ballPosition.y, -10, 1e-5);
  EXPECT_NEAR(d->ballVelocity.x, 4.8f, 1e-5);
  EXPECT_NEAR(d->ballVelocity.y, -1.5f, 1e-5);
  EXPECT_EQ(d->getBallConfidence(), 7);
  EXPECT_EQ(d->getSelfId(), 0);
  EXPECT_NEAR(d->selfPosition.x, -15, 1e-5);
  EXPECT_NEAR(d->selfPosition.y, 127 / 6.0f - 10, 1e-5);
  EXPECT_FLOAT_EQ(d->selfPosition.z, 1);
  EXPECT_NEAR(d->getSelfOrientation(), -180, 1e-5);
  ASSERT_EQ(d->playersInfo.size(), 2u);  // a type-0 message carries two entries
  EXPECT_FLOAT_EQ(d->playersInfo[0].position.z, 0);

  m.setSelfOrientation(179);
  d = decode(comm.encode(m));
  EXPECT_NEAR(d->getSelfOrientation(), 170, 1e-5);
  m.setSelfOrientation(540);  // normalised first: -180
  d = decode(comm.encode(m));
  EXPECT_NEAR(d->getSelfOrientation(), -180, 1e-5);

  AgentMessage pass(1);
  pass.addPlayerInfo(entry(1, 0, 1, 1, 0, 1));
  // A pass message has room for one entry beside the pass target, so encoding drops this second
  // one.
  pass.addPlayerInfo(entry(2, 0, 2, 2, 0, 2));
  pass.setPassPlayer(7);
  pass.setPassPosition(Vector(40, -40));  // clamped to the pitch less 0.1 m
  EXPECT_NEAR(pass.getPassPosition().x, 14.9f, 1e-5);
  EXPECT_NEAR(pass.getPassPosition().y, -9.9f, 1e-5);
  d = decode(comm.encode(pass));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->playersInfo.size(), 1u);
  EXPECT_EQ(d->playersInfo[0].id, 1);
  EXPECT_EQ(d->getPassPlayer(), 7);
  EXPECT_NEAR(d->passPosition.x, qx(14.9f), 1e-4);
}

TEST_F(AgentCommTest, RejectsTextsThatAreNotOurs) {
  AgentMessage m(0);
  m.setBallPosition(Vector3f(1, 1, 0));
  const std::string text = comm.encode(m);
  ASSERT_NE(decode(text), nullptr);
  EXPECT_EQ(decode(text.substr(0, 19)), nullptr);
  EXPECT_EQ(decode(text + "0"), nullptr);
  EXPECT_EQ(decode(""), nullptr);
  std::string badHeader = text;
  badHeader[0] = '0';
  EXPECT_EQ(decode(badHeader), nullptr);
  for (char outside : {' ', '(', ')', '"', '\\', '~', '\0'}) {
    std::string t = text;
    // Only the last character changes, so the length and the header are still right.
    t[19] = outside;
    EXPECT_EQ(decode(t), nullptr) << static_cast<int>(outside);
  }
}

// A text must be accepted up to 0.3 s after it was encoded, and refused 1 s later, 0.5 s earlier
// or on the other side. The start times include 0 and values between the tenths of a second.
TEST_F(AgentCommTest, CheckWindowInTimeAndSide) {
  AgentMessage m(0);
  m.setBallPosition(Vector3f(2, -3, 0));
  for (float t0 : {100.0f, 100.07f, 0.0f, 250.55f}) {
    SCOPED_TRACE(t0);
    at(t0, 1);
    const std::string text = comm.encode(m);
    for (float dt : {0.0f, 0.02f, 0.1f, 0.3f}) {
      at(t0 + dt, 1);
      EXPECT_NE(decode(text), nullptr) << dt;
    }
    at(t0 + 1.0f, 1);
    EXPECT_EQ(decode(text), nullptr);
    at(t0 + 0.5f, 2);
    EXPECT_EQ(decode(text), nullptr);
    // Skipped for a start at 0, where the game time would be negative.
    if (t0 >= 0.5f) {
      at(t0 - 0.5f, 1);
      EXPECT_EQ(decode(text), nullptr);
    }
    at(t0, 2);
    EXPECT_EQ(decode(text), nullptr);  // the other side
  }
}

// The two count bits can express 3, but type 0 carries at most two entries and type 1 at most one.
// decode has to refuse such counts even when the check character is right.
TEST_F(AgentCommTest, CraftedCountsPastTheBitsAreRejected) {
  // Builds the text for the current bit buffer with every possible check character and keeps
  // those that pass the check.
  auto craft = [&](int type, int count) {
    decode(comm.encode(AgentMessage(0)));  // leaves a valid header in the buffer
    // The type lies in bits 4 to 7 and the count in bits 64 and 65. insertVal moves pos forward,
    // so it is set anew for each field.
    int pos = 4;
    comm.insertVal(type, pos, 4);
    pos = 64;
    comm.insertVal(count, pos, 2);
    std::string text;
    for (int k = 0; k < 20; ++k) {
      int at = 6 * k;
      text += AgentComm::allowed[comm.getVal(at, 6)];
    }
    std::vector<std::string> passing;
    for (int i = 0; i < 68; ++i) {
      text[19] = AgentComm::allowed[i];
      if (comm.checkAuthentication(text)) passing.push_back(text);
    }
    return passing;
  };
  for (auto tc : {std::make_pair(0, 3), std::make_pair(1, 3), std::make_pair(1, 2)}) {
    const std::vector<std::string> texts = craft(tc.first, tc.second);
    // With no passing text the loop below would test nothing.
    ASSERT_FALSE(texts.empty());
    for (const std::string& t : texts) EXPECT_EQ(decode(t), nullptr) << t;
  }
  // The same construction with an allowed count decodes, so the refusals above are due to the
  // count.
  const std::vector<std::string> fine = craft(0, 2);
  ASSERT_FALSE(fine.empty());
  EXPECT_NE(decode(fine[0]), nullptr);
}

// Bits are stored with the highest first: in 101101, three bits from position 2 read 110. The
// buffer ends after 120 bits, so of four ones written at 118 two are kept, and reading them back
// gives 1100. A negative step, as from -0.05 * 10, becomes 0.
TEST_F(AgentCommTest, BitHelpers) {
  int pos = 0;
  comm.insertVal(0b101101, pos, 6);
  EXPECT_EQ(pos, 6);
  pos = 0;
  EXPECT_EQ(comm.getVal(pos, 6), 0b101101);
  pos = 2;
  EXPECT_EQ(comm.getVal(pos, 3), 0b110);
  EXPECT_EQ(comm.getVal(pos, 0), 0);
  pos = 118;
  comm.insertVal(0xF, pos, 4);  // never writes past the buffer
  pos = 118;
  EXPECT_EQ(comm.getVal(pos, 4), 0b1100);
  EXPECT_EQ(comm.normalizeValue(2.5f, 15, 8), 140);
  EXPECT_EQ(comm.normalizeValue(-0.05f, 0, 10), 0);
}

TEST_F(AgentCommTest, HeardThroughTheParser) {
  testing_support::loadRobot(0);
  at(12.0f, 1);
  AgentMessage m(0);
  m.setBallPosition(Vector3f(3, 2, 0));
  m.setBallConfidence(7);
  // Ids are sent counting from 0, so this is player 5 when heard.
  m.setSelfId(4);
  m.setSelfPosition(Vector3f(-5, 1, 0.4f));
  const std::string text = comm.encode(m);

  WorldState ws;
  ws.setTeam("Test");
  MessageParser parser(ws);
  const std::string heard = "(time (now 50))(hear Test 12.3 -20 " + text + ")";
  ASSERT_TRUE(parser.parseMessage(heard));
  EXPECT_NEAR(ws.ball->position.x, 3, 1e-4);
  EXPECT_NEAR(ws.ball->position.y, qy(2), 1e-4);
  // Confidence 7, the highest the message can carry, stands for 1.
  EXPECT_FLOAT_EQ(ws.ball->confidence, 1.0f);
  EXPECT_NEAR(ws.getTovariansPlayer(5)->position.x, -5, 1e-4);
  EXPECT_EQ(parser.pendingMessage, nullptr);  // merged and released

  WorldState other;
  other.setTeam("Opp");
  MessageParser otherParser(other);
  ASSERT_TRUE(otherParser.parseMessage(heard));
  EXPECT_FLOAT_EQ(other.ball->position.x, 0);
  EXPECT_FLOAT_EQ(other.getTovariansPlayer(5)->position.x, 0);

  // The player's own words come back with "self" as direction; they set a flag and change nothing
  // in the world state.
  WorldState self;
  self.setTeam("Test");
  MessageParser selfParser(self);
  ASSERT_TRUE(selfParser.parseMessage("(hear Test 12.3 self " + text + ")"));
  EXPECT_TRUE(selfParser.heardSelf);
  EXPECT_FLOAT_EQ(self.ball->position.x, 0);
}

}  // namespace
