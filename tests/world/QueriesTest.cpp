/*
 * Checks how WorldState merges team messages into its world model, answers geometric queries about
 * goals, shots and falls, and picks a pose from a list of localisers. The cases write positions,
 * confidences and sightings straight into a WorldState, make one call and read the same public
 * fields back, mostly without running the update cycle. Message numbers are encoded: ids are one
 * below the shirt number, and confidence is a small integer that stands for a fraction. Only the
 * goal-covering cases also depend on shared state, the AgentModel singleton, whose body parts keep
 * their placement from one case to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "agent/AgentMessage.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "support/RobotSetup.h"
#include "world/WorldState.h"

namespace {

void expectQueryVec(const Vector3f& v, float x, float y, float z, float eps = 1e-4f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

// --- Merge of a team message ---------------------------------------------------------------------

AgentMessage ballMessage(float x, float y, int conf) {
  // Builds a message of type 0 whose sender data are fixed, so the cases vary only the ball. The
  // integer confidence is a step, not a fraction: the expectations below read 4 as 0.7, 6 as 0.9
  // and 7 as 1.0.
  AgentMessage m(0);
  m.setBallPosition(Vector3f(x, y, 0));
  m.setBallConfidence(conf);
  m.setSelfId(8);  // sender number 9
  m.setSelfPosition(Vector3f(-4, 3, 1));
  m.setSelfOrientation(45);
  return m;
}

// Both rows use the same message and the same own ball confidence, 0.95 against 1.0, so only our
// own position decides. From x = 3.5 the reported ball at (3, 0) is 0.5 m away and is ignored;
// from x = 4 it is 1 m away and is adopted.
TEST(TeamMessageMerge, BallOnlyWhenMoreConfidentAndFarEnough) {
  struct Case {
    float meX;
    bool moved;
  } cases[] = {{3.5f, false}, {4.0f, true}};
  for (const Case& c : cases) {
    WorldState ws;
    ws.me->position = Vector3f(c.meX, 0, 0);
    ws.ball->confidence = 0.95f;
    ws.ball->position = Vector3f(1, 1, 0);
    AgentMessage m = ballMessage(3, 0, 7);
    ws.updateWorldStateWithComm(&m);
    if (c.moved) {
      expectQueryVec(ws.ball->position, 3, 0, 0);
      // The replaced position has to survive as the previous one, so the merge must save it before
      // overwriting.
      expectQueryVec(ws.ball->previousPosition, 1, 1, 0);
      EXPECT_FLOAT_EQ(ws.ball->confidence, 1.0f);
      EXPECT_FLOAT_EQ(ws.ballPosition.x, 3);
      // Our own position is subtracted from the merged ball: 3 - 4 = -1.
      expectQueryVec(ws.ball->relativePosition, -1, 0, 0);  // identity transform
    } else {
      expectQueryVec(ws.ball->position, 1, 1, 0);
      EXPECT_FLOAT_EQ(ws.ball->confidence, 0.95f);
    }
  }
  // At x = 10 the reported ball is 7 m away, so distance cannot be the reason for refusal; 0.9
  // simply does not beat 0.95.
  WorldState ws;
  ws.me->position = Vector3f(10, 0, 0);
  ws.ball->confidence = 0.95f;
  AgentMessage low = ballMessage(3, 0, 6);  // 0.9
  ws.updateWorldStateWithComm(&low);
  EXPECT_FLOAT_EQ(ws.ball->confidence, 0.95f);
  // A null message has to be tolerated; surviving the call is the whole check.
  ws.updateWorldStateWithComm(nullptr);
}

// The sender's own report replaces our view of it only when we are unsure. With 0.5 the body moves
// from (1, 1, 0.5) to (-4, 3, 1), an offset of (-5, 2, 0.5), which is added to every part so the
// posture is kept: the head goes from z = 0.9 to 1.4. With 0.9 nothing changes.
TEST(TeamMessageMerge, SenderMovedOnlyWhenUnsure) {
  for (float conf : {0.5f, 0.9f}) {
    WorldState ws;
    Player* s = ws.getTovariansPlayer(9);
    s->confidence = conf;
    s->position = Vector3f(1, 1, 0.5f);
    s->head.position = Vector3f(1, 1, 0.9f);
    s->leftFoot.position = Vector3f(1.1f, 1, 0);
    AgentMessage m = ballMessage(0, 0, 0);
    ws.updateWorldStateWithComm(&m);
    if (conf < 0.8f) {
      expectQueryVec(s->position, -4, 3, 1);
      expectQueryVec(s->head.position, -4, 3, 1.4f);  // every part shifted by the same offset
      expectQueryVec(s->leftFoot.position, -3.9f, 3, 0.5f);
      // The confidence ends at 0.8 for body and parts alike, not at the full 1.0 of a certain
      // sighting.
      EXPECT_FLOAT_EQ(s->confidence, 0.8f);
      EXPECT_FLOAT_EQ(s->head.confidence, 0.8f);
      EXPECT_FLOAT_EQ(s->orientation, 45);
    } else {
      expectQueryVec(s->position, 1, 1, 0.5f);
      EXPECT_FLOAT_EQ(s->orientation, 0);
    }
  }
}

// All three entries with id 2 mean a number 3, so the team code alone selects the target: 0 is a
// team-mate, 1 an opponent, and 2 belongs to neither map.
TEST(TeamMessageMerge, PlayerEntriesByTeamCode) {
  WorldState ws;
  AgentMessage m = ballMessage(0, 0, 0);
  PlayerInfo mate;
  mate.id = 2;  // number 3
  mate.team = 0;
  mate.confidence = 4;  // 0.7
  mate.position = Vector3f(2, 2, 0);
  PlayerInfo opp = mate;
  opp.team = 1;
  opp.position = Vector3f(-2, -2, 0);
  PlayerInfo other = mate;
  other.team = 2;
  other.position = Vector3f(9, 9, 0);
  PlayerInfo unknown = mate;
  unknown.id = 14;  // number 15: no such player
  m.addPlayerInfo(mate);
  m.addPlayerInfo(opp);
  m.addPlayerInfo(other);
  m.addPlayerInfo(unknown);
  ws.getOpponentPlayer(3)->confidence = 0.75f;  // more sure than the message
  // The size is compared after the merge because looking up number 15 by indexing the map would
  // silently add an empty entry.
  const size_t mates = ws.teammates.size();
  ws.updateWorldStateWithComm(&m);
  expectQueryVec(ws.getTovariansPlayer(3)->position, 2, 2, 0);
  EXPECT_FLOAT_EQ(ws.getTovariansPlayer(3)->confidence, 0.7f);
  // Still the construction default, since 0.75 beats the reported 0.7.
  expectQueryVec(ws.getOpponentPlayer(3)->position, 5, -5, 0);
  EXPECT_EQ(ws.teammates.size(), mates);
  EXPECT_EQ(ws.getTovariansPlayer(15), nullptr);

  // The same message is accepted once our confidence falls below 0.7, which shows that the first
  // refusal came from confidence and not from the team code.
  ws.getOpponentPlayer(3)->confidence = 0.1f;
  ws.updateWorldStateWithComm(&m);
  expectQueryVec(ws.getOpponentPlayer(3)->position, -2, -2, 0);
}

// A pass announcement ages by messages received, not by time. Fifty plain messages leave it in
// place and the fifty-first resets the player to 0, so the boundary is checked from both sides.
TEST(TeamMessageMerge, PassKeptForFiftyMessages) {
  WorldState ws;
  AgentMessage pass(1);
  pass.setSelfId(1);
  pass.setPassPlayer(7);
  pass.setPassPosition(Vector(4, -2));
  ws.updateWorldStateWithComm(&pass);
  EXPECT_EQ(ws.passPlayer, 7);
  EXPECT_FLOAT_EQ(ws.passPosition.x, 4);
  AgentMessage plain = ballMessage(0, 0, 0);
  for (int i = 0; i < 50; ++i) ws.updateWorldStateWithComm(&plain);
  EXPECT_EQ(ws.passPlayer, 7);
  ws.updateWorldStateWithComm(&plain);
  EXPECT_EQ(ws.passPlayer, 0);
}

// --- Queries -------------------------------------------------------------------------------------

TEST(WorldQueries, DistanceToGoalAndNearestOpponent) {
  // The distance is to the segment between the posts, not to the endless goal line. From (-14, 3)
  // the nearest point is the post at y = 1.05, giving hypot(1, 3 - 1.05); the endless line would
  // give 1.
  WorldState ws;
  const Vector a(-15, -1.05f), b(-15, 1.05f);
  EXPECT_NEAR(ws.getDistanceToGoal(a, b, Vector(-14, 0)), 1, 1e-5);
  EXPECT_NEAR(ws.getDistanceToGoal(a, b, Vector(-14, 3)), std::hypot(1.0f, 1.95f), 1e-5);
  EXPECT_NEAR(ws.getDistanceToGoal(a, b, Vector(-14, -3)), std::hypot(1.0f, 1.95f), 1e-5);
  // Posts given left first (larger y first at our goal) measure the same.
  EXPECT_NEAR(ws.getDistanceToGoal(b, a, Vector(-14, 0)), 1, 1e-5);
  EXPECT_NEAR(ws.getDistanceToGoal(b, a, Vector(-14, 3)), std::hypot(1.0f, 1.95f), 1e-5);

  Vector3f nearest(7, 7, 7);
  ws.getOpponentPlayer(4)->position = Vector3f(1, 0, 0);
  ws.getOpponentPlayer(9)->position = Vector3f(0, 0.5f, 0);
  EXPECT_NEAR(ws.distToOpp(Vector3f(0, 0, 0), nearest), 0.5, 1e-6);
  expectQueryVec(nearest, 0, 0.5f, 0);
  // The search is capped at 10000: with every opponent farther away the cap is returned and the
  // output vector keeps what the caller put there.
  for (auto& e : ws.opponents) e.second->position = Vector3f(20000, 0, 0);
  nearest = Vector3f(7, 7, 7);
  EXPECT_NEAR(ws.distToOpp(Vector3f(0, 0, 0), nearest), 10000, 1e-6);
  expectQueryVec(nearest, 7, 7, 7);
}

// The result is a time when the point comes within reach, otherwise 5 plus the distance left at
// the end of the search, so an unreachable point still compares as later than one reached within
// the search.
TEST(WorldQueries, TimeToIntersect) {
  WorldState ws;
  EXPECT_FLOAT_EQ(ws.timeToIntersect(Vector(1, 1), Vector(1, 1), Vector(0, 0)), 0);
  // Moving away at 2 m/s for 26 steps of 0.2 s: 10.4 m, never within reach.
  EXPECT_NEAR(ws.timeToIntersect(Vector(0, 0), Vector(0, 0), Vector(2, 0)), 5 + 10.4f, 1e-3);
  // Coming toward the target at 1 m/s from 2 m: at t = 1 the point is 0.8 m away, within 1.0.
  EXPECT_NEAR(ws.timeToIntersect(Vector(0, 0), Vector(2, 0), Vector(-1, 0)), 1.0f, 1e-4);
}

// Places the keeper in front of our own goal at x = -15 and writes the ball's start and predicted
// end directly, so the shot queries can be tried without simulating motion.
class ShotQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.setSide("left");
    ws.me->position = Vector3f(-14, 0, 0.5f);
  }
  void ballPath(Vector3f from, Vector3f to) {
    ws.ball->position = from;
    ws.ball->finalPosition = to;
  }
  WorldState ws;
};

TEST_F(ShotQueries, OpponentShot) {
  // Starting at -1 reveals whether a query wrote its output.
  float t = -1;
  // A predicted roll of only 0.05 m is no path at all: the fall query answers -1 and sets the
  // distance to 100000.
  ballPath(Vector3f(-10, 0, 0), Vector3f(-10.05f, 0, 0));
  EXPECT_FALSE(ws.isOpponentShot(&t));
  EXPECT_EQ(ws.getShortestFallShotInterception(&t), -1);
  EXPECT_FLOAT_EQ(t, 100000);

  t = -1;
  // The line x = -15 is reached after 5/6 of the path, so y = 3.12 * 5/6 = 2.6. The 2.5 m case
  // below still counts, so the accepted band is wider than the goal's half width of 1.05 m. A
  // refused shot leaves the output untouched.
  ballPath(Vector3f(-10, 0, 0), Vector3f(-16, 3.12f, 0));  // crosses 2.6 m off-centre
  EXPECT_FALSE(ws.isOpponentShot(&t));
  EXPECT_FLOAT_EQ(t, -1);
  ballPath(Vector3f(-10, 0, 0), Vector3f(-12, 1, 0));  // stops before the line
  EXPECT_FALSE(ws.isOpponentShot(&t));
  ballPath(Vector3f(-10, 0, 0), Vector3f(-16, 3, 0));  // crosses at 2.5 m
  EXPECT_TRUE(ws.isOpponentShot(&t));
  EXPECT_FLOAT_EQ(t, 100000);  // the estimator has no estimate yet
  ballPath(Vector3f(-10, 0, 0), Vector3f(-4, 0, 0));  // away from our goal
  EXPECT_FALSE(ws.isOpponentShot(&t));
}

TEST_F(ShotQueries, NoShotWhileThePathSpansTheBallsJump) {
  // A ball placed 8 m out and rolling at the goal: the path is trusted once four samples show it rolling.
  const float x[] = {-1, -1, -1, -7, -7.36f, -7.71f, -8.05f};
  float t = -1;
  for (int i = 0; i < 7; ++i) {
    ws.ballEstimator.addSample(Vector3f(x[i], 0, 0.042f), 10 + 0.06f * i, 20, 20);
    if (i < 3) continue;  // at rest
    ballPath(Vector3f(x[i], 0, 0.042f), Vector3f(-16, 0, 0.042f));
    SCOPED_TRACE(i);
    // The path reaches the goal line in each round, so only the sample history can hold the shot
    // back. Indexes 3, 4 and 5 still look back to the ball at -1; at index 6 the last four samples
    // are -7, -7.36, -7.71 and -8.05.
    EXPECT_EQ(ws.isOpponentShot(&t), i >= 6);
  }
}

TEST_F(ShotQueries, GoalkeeperShotTimeInTheUpdate) {
  ws.setUnum(1);
  // Taking a new number replaces the me object, so the position has to be set after setUnum.
  ws.me->position = Vector3f(-14, 0, 0.5f);
  ws.ball->position = Vector3f(-10, 0, 0);
  ws.update();  // the estimator stand-in reports no motion: no shot
  EXPECT_FLOAT_EQ(ws.opponentShotTime, 0);
}

// The keeper stands at the origin and the ball path is intersected with its heading axis and its
// sideways axis. Codes 0 and 1 are hits ahead and behind, 2 and 3 right and left, 4 a path almost
// through the keeper. At 179 degrees the axis meets x = -2 slightly obliquely: 2 / cos(1 degree) =
// 2.0003.
TEST_F(ShotQueries, FallInterceptionCodes) {
  ws.me->position = Vector3f(0, 0, 0.5f);
  struct Case {
    float orientation;
    Vector3f from, to;
    int code;
    float distance;
  } cases[] = {
      {0, {2, 2, 0}, {2, -2, 0}, 0, 2},         // ahead on the heading line
      {0, {-2, 2, 0}, {-2, -2, 0}, 1, 2},       // behind
      {0, {2, -1, 0}, {-2, -1, 0}, 2, 1},       // across, on the right
      {0, {2, 1, 0}, {-2, 1, 0}, 3, 1},         // across, on the left
      {0, {2, 0.1f, 0}, {-2, 0.1f, 0}, 4, 0.1f},  // right at the keeper
      {90, {2, 2, 0}, {-2, 2, 0}, 0, 2},
      {179, {-2, 2, 0}, {-2, -2, 0}, 0, 2.0003f},
      {-179, {-2, 2, 0}, {-2, -2, 0}, 0, 2.0003f},
      {181, {-2, 2, 0}, {-2, -2, 0}, 0, 2.0003f},  // beyond +180: compared normalised
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    SCOPED_TRACE(c.code);
    ws.me->orientation = c.orientation;
    ws.ball->position = c.from;
    ws.ball->finalPosition = c.to;
    float d = -1;
    EXPECT_EQ(ws.getShortestFallShotInterception(&d), c.code);
    EXPECT_NEAR(d, c.distance, 1e-3);
  }
}

// Sets up an opponent at x = -11 behind a ball at x = -12, shooting along y = 0 at our goal, with
// our body parts near x = -13.5 in between. Index 1 of the closest-to-ball arrays is the opposing
// team.
class CoveringGoal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::loadRobot(0); }
  void SetUp() override {
    ws.setSide("left");
    // With us at the origin and an identity head transform, a part's model position equals its
    // field position, which place relies on.
    ws.me->position = Vector3f(0, 0, 0);
    ws.closestToBall[1] = 3;
    ws.closestToBallDistance[1] = 1;
    ws.distanceToBall = 1;
    ws.ball->position = Vector3f(-12, 0, 0);
    Player* o = ws.getOpponentPlayer(3);
    o->position = Vector3f(-11, 0, 0);
    o->leftFoot.position = Vector3f(-11, 0.1f, 0);
    o->rightFoot.position = Vector3f(-11, -0.1f, 0);
    // Arms and head high up, away from everything.
    place(Types::LLOWERARM, Vector3f(5, 5, 5));
    place(Types::RLOWERARM, Vector3f(5, 5, 5));
    place(Types::HEAD, Vector3f(-13.5f, 0, 0.9f));
  }
  // Puts a body part at a field point (the head frame is the field frame here).
  void place(int id, Vector3f p) {
    // The model is a singleton and remembers earlier cases, so each test has to place both feet
    // itself.
    BodyPart* part = model.getBodyPart(id);
    part->position = p;
    part->pose = Matrix4D::translation(p.x - 0.1f, p.y, p.z);
  }
  AgentModel& model = Singleton<AgentModel>::getInstance();
  WorldState ws;
};

TEST_F(CoveringGoal, StanceAcrossTheShootingLine) {
  place(Types::LFOOT, Vector3f(-13.5f, 0.3f, 0));
  place(Types::RFOOT, Vector3f(-13.5f, -0.3f, 0));
  EXPECT_TRUE(ws.coveringGoal());
  // Opponent distance and own distance are spoiled one at a time, with the first restored before
  // the second, so each refusal has a single cause.
  ws.closestToBallDistance[1] = 3.5f;
  EXPECT_FALSE(ws.coveringGoal());
  ws.closestToBallDistance[1] = 1;
  ws.distanceToBall = 2.5f;
  EXPECT_FALSE(ws.coveringGoal());
}

TEST_F(CoveringGoal, FeetBesideTheLine) {
  // Both feet have positive y, so they do not straddle the shooting line.
  place(Types::LFOOT, Vector3f(-13.5f, 0.9f, 0));
  place(Types::RFOOT, Vector3f(-13.5f, 0.5f, 0));
  EXPECT_FALSE(ws.coveringGoal());
}

TEST_F(CoveringGoal, OneLowPointOrEqualDistances) {
  place(Types::LFOOT, Vector3f(-13.5f, 0.3f, 0));
  place(Types::RFOOT, Vector3f(-13.5f, -0.3f, 0.5f));  // not low
  EXPECT_FALSE(ws.coveringGoal());
  place(Types::LFOOT, Vector3f(-13.5f, 0.3f, 0));
  // Two low points at the same offset of 0.3 span no width across the line, so there is nothing to
  // cover with.
  place(Types::RFOOT, Vector3f(-13.2f, 0.3f, 0));  // same signed distance from the line
  EXPECT_FALSE(ws.coveringGoal());
}

// --- Older localisation --------------------------------------------------------------------------

class FakeLocalizer : public Localizer {
 public:
  // The mark is seen at a zero offset, so the estimate is the mark's position (y mirrored).
  FakeLocalizer(bool ok, float conf, float x) : ok(ok), conf(conf), x(x), mark(1) {
    mark.position = Vector3f(x, 0, 0.5f);
  }
  float confidence() override { return conf; }
  // Turning by ten degrees per unit of x gives each fake its own rotation, so the adopted
  // transform tells which one won. The skipped indexes 3 and 7 are the fourth elements of the
  // matrix rows. A failing fake returns before setting any reference.
  bool determineRefXXYYZZ() override {
    if (!ok) return false;
    const Matrix4D r = Matrix4D::rotationZ(x * 10);
    XX = Vector3f(r.get(0), r.get(1), r.get(2));
    YY = Vector3f(r.get(4), r.get(5), r.get(6));
    ZZ = Vector3f(r.get(8), r.get(9), r.get(10));
    refLandmark1 = &mark;
    refLandmark2 = nullptr;
    return true;
  }
  bool ok;
  float conf;
  float x;
  LandMark mark;
};

TEST(OldLocalisation, AdoptsTheMostConfidentSuccess) {
  WorldState ws;
  Vector3f pos(9, 9, 9);
  ws.localizers.clear();
  EXPECT_FALSE(ws.use_old_localizers(pos));
  expectQueryVec(pos, 9, 9, 9);
  EXPECT_TRUE(ws.headToField == Matrix4D());

  // The failing one has the highest confidence, 5, so success must be tested before confidences
  // are compared.
  FakeLocalizer fail(false, 5, 1), a(true, 0.5f, 2), b(true, 0.5f, 3), c(true, 0.2f, 4);
  ws.localizers = {&fail, &c, &a, &b};
  ASSERT_TRUE(ws.use_old_localizers(pos));
  expectQueryVec(pos, 2, 0, 0.5f);  // a and b are equal: the earlier wins
  EXPECT_TRUE(ws.headToField == Matrix4D::rotationZ(20));
  EXPECT_TRUE(ws.fieldToHead == Matrix4D::rotationZ(20).transpose());

  // Comparisons with NaN are false, so it can never win, and -1e11 lies below the search's
  // starting value. With no winner the call fails and the position stays as it was.
  FakeLocalizer nan(true, std::numeric_limits<float>::quiet_NaN(), 5), tiny(true, -1e11f, 6);
  ws.localizers = {&nan, &tiny};
  pos = Vector3f(9, 9, 9);
  EXPECT_FALSE(ws.use_old_localizers(pos));
  expectQueryVec(pos, 9, 9, 9);
  // A NaN at the head of the list must not become the best so far, or c could not replace it.
  ws.localizers = {&nan, &tiny, &c};
  ASSERT_TRUE(ws.use_old_localizers(pos));
  expectQueryVec(pos, 4, 0, 0.5f);
  ws.localizers.clear();
  EXPECT_FALSE(ws.use_old_localizers(pos));
}

// A snapshot of what the stand-alone estimators might touch.
struct WorldSnapshot {
  explicit WorldSnapshot(const WorldState& ws)
      : h(ws.headToField), f(ws.fieldToHead), me(ws.me->position), ball(ws.ball->position),
        conf(ws.me->confidence), orientation(ws.me->orientation) {}
  // Exact float comparison is intended: values nobody wrote are bit for bit the same.
  bool operator==(const WorldSnapshot& o) const {
    return h == o.h && f == o.f && me == o.me && ball == o.ball && conf == o.conf && orientation == o.orientation;
  }
  Matrix4D h, f;
  Vector3f me, ball;
  float conf, orientation;
};

TEST(OldLocalisation, StandAloneEstimatorsChangeNothing) {
  WorldState ws;
  // Landmarks have no names until a side is set, so sightings by name need this first.
  ws.setSide("left");
  struct Sighting {
    const char* a;
    Vector3f pa;
    const char* b;
    Vector3f pb;
    bool ball;
    Vector3f pball;
  } cases[] = {
      {"F1L", {10, 30, -10}, "F2L", {11, -30, -10}, true, {2, 0, 0}},  // usable
      {"G1R", {5, 5, -5}, "G2R", {5, -5, -5}, true, {1, 0, 0}},       // G2R passed over after G1R
      {"F1L", {10, 30, -10}, "F2L", {11, -30, -10}, false, {}},        // no ball
      {"F1L", {10, 30, -10}, "F2L", {10, 30, -10}, true, {0, 0, 0}},   // degenerate
      {"F1L", {0, 0, 0}, "F2L", {0, 0, 0}, true, {100, 0, 0}},         // impossible triangle
  };
  for (const Sighting& s : cases) {
    // Without the reset, the row without a ball would inherit the sighting of the row before it.
    ws.resetSeenFlags();
    ws.setFlagRelativePosition(s.a, s.pa.x, s.pa.y, s.pa.z);
    ws.setGoalRelativePosition(s.a, s.pa.x, s.pa.y, s.pa.z);
    ws.setFlagRelativePosition(s.b, s.pb.x, s.pb.y, s.pb.z);
    ws.setGoalRelativePosition(s.b, s.pb.x, s.pb.y, s.pb.z);
    if (s.ball) ws.setBallRelativePosition(s.pball.x, s.pball.y, s.pball.z);
    // Taken after the setters, so only changes made by the two estimators count.
    const WorldSnapshot before(ws);
    ws.localizeUsing2FlagsBall();
    ws.localizeUsingXXBall();
    EXPECT_TRUE(WorldSnapshot(ws) == before) << s.a;
  }
}

}  // namespace
