/*
 * Checks how behaviours are registered under keys and how the wrappers around them start, run and
 * end them. A fake behaviour with a fixed length stands in for real motions and writes each call
 * to a shared log, so the order of init and execute can be compared across several objects. Time
 * passes only when a test sets the clock, and finished() depends on that clock, so each test must
 * move it between cycles. The sequence, timed and composed wrappers differ in when they initialise
 * a behaviour, and the expected logs pin this down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "agent/SharedObjects.h"
#include "skills/ComposedBehavior.h"
#include "skills/CPGBehavior.h"
#include "skills/GaitGenerator.h"
#include "skills/SequenceBehavior.h"
#include "skills/SkillBase.h"
#include "skills/SkillsManager.h"
#include "skills/SlotBehavior.h"
#include "skills/TimedBehavior.h"
#include "SkillsFixture.h"

namespace {

using skills_test::SkillsTest;

// Behaviour files of the manager's nine keys, as small oscillator and keyframe fixtures.
const ResourceMap& managerFiles() {
  // The resources hold plain pointers into these strings, so both containers are static and are
  // filled once, on the first call.
  static std::vector<std::string> texts;
  static ResourceMap files;
  if (files.empty()) {
    const char* cpg[][2] = {{"RotateLeft", "0.4"}, {"RotateRight", "0.4"}, {"FrontWalkF", "0.4"},
                            {"FrontWalk", "0.4"},  {"FrontWalkS", "0.4"},  {"SideRight", "0.4"},
                            {"SideLeft", "0.4"},   {"BackWalk", "0.4"}};
    // Nine strings are added. Reserving room up front keeps the vector from reallocating, which
    // could invalidate the c_str() pointers already stored.
    texts.reserve(10);
    for (const auto& c : cpg) {
      texts.push_back(std::string("<behavior name='") + c[0] + "' type='CPGBehavior'><delta>" + c[1] +
                      "</delta><patterns>6: 10 0.5 0 5;</patterns></behavior>");
      // The size includes the terminating null character.
      files.emplace(std::string("movs/prepkick/") + c[0] + ".xml",
                    ResourceData{texts.back().c_str(), texts.back().size() + 1});
    }
    texts.push_back("<behavior name='ThreeMeterKickRight' type='ExpediteSlotBehavior'><slot delta='0.2'/></behavior>");
    files.emplace("movs/kick/ThreeMeterKickRight.xml", ResourceData{texts.back().c_str(), texts.back().size() + 1});
  }
  return files;
}

// Finishes after a fixed time from its init; counts its calls.
class FakeBehavior : public Behavior {
 public:
  FakeBehavior(const std::string& name, float length) : Behavior(name), length(length) {}
  void init() override {
    ++inits;
    startTime = Singleton<WorldState>::getInstance().clockTime;
    log.push_back("init " + name);
  }
  void execute() override {
    ++executes;
    log.push_back("execute " + name);
  }
  bool finished() override {
    // Differences of float clock values can fall slightly short of the exact length, so the small
    // tolerance keeps a behaviour from running one cycle too long.
    return Singleton<WorldState>::getInstance().clockTime - startTime >= length - 1e-4f;
  }
  float length;
  int inits = 0, executes = 0;
  // One log serves all instances, which makes the order between behaviours visible. It outlives a
  // test, so Manager::SetUp has to clear it.
  static std::vector<std::string> log;
};
std::vector<std::string> FakeBehavior::log;

class Manager : public SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    FakeBehavior::log.clear();
  }
};

TEST_F(Manager, TwentyKeysWithAliases) {
  SkillsManager m(managerFiles());
  std::vector<std::string> keys;
  for (const auto& e : m.getRegistry()) keys.push_back(e.first);
  std::vector<std::string> expected = {"Back",     "BackWalk",  "Front",     "FrontF",     "FrontS",
                                       "FrontWalk", "FrontWalkF", "FrontWalkS", "Kick3m",     "Kick4m",
                                       "Kick5m",   "Kick6m",    "RotLeft",   "RotRight",   "RotateLeft",
                                       "RotateRight", "SideLeft", "SideRight", "SideWalkLeft", "SideWalkRight"};
  EXPECT_EQ(keys, expected);
  for (const auto& e : m.getRegistry()) EXPECT_NE(e.second, nullptr) << e.first;
  // Aliases must lead to the same object, not to an equal copy, so both keys share one running
  // state.
  EXPECT_EQ(m.getBehavior("RotRight"), m.getBehavior("RotateRight"));
  EXPECT_EQ(m.getBehavior("RotLeft"), m.getBehavior("RotateLeft"));
  EXPECT_EQ(m.getBehavior("Kick3m"), m.getBehavior("Kick6m"));
  EXPECT_EQ(m.getBehavior("Kick4m"), m.getBehavior("Kick5m"));
  EXPECT_NE(dynamic_cast<SlotBehavior*>(m.getBehavior("Kick3m")), nullptr);
  // Lookup goes by key only; the name in a behaviour's file is not a key by itself.
  EXPECT_EQ(m.getBehavior("ThreeMeterKickRight"), nullptr);
  auto* front = dynamic_cast<TimedBehavior*>(m.getBehavior("Front"));
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->getName(), "FrontWalk");
  EXPECT_FLOAT_EQ(front->getDuration(), 1);
  EXPECT_NE(dynamic_cast<CPGBehavior*>(front->getInner()), nullptr);
  EXPECT_NE(front->getInner(), m.getBehavior("FrontWalk"));  // its own copy
  auto* back = dynamic_cast<SequenceBehavior*>(m.getBehavior("Back"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getNames(), std::vector<std::string>(4, "BackWalk"));
  EXPECT_EQ(m.getBehavior("nothing"), nullptr);
}

TEST_F(Manager, SequencePlaysByNameWithInitBeforeEachRun) {
  SkillsManager m(managerFiles());
  FakeBehavior a("A", 0.04f), b("B", 0.02f);
  m.addBehavior(&a);
  // B is registered under a key that differs from its own name, and the sequence below finds it by
  // that key.
  m.addBehavior("Bee", &b);
  SequenceBehavior seq("seq", {"A", "Bee", "A"}, &m);
  seq.init();
  float t = 1;
  // The bound of 20 cycles keeps a sequence that never finishes from hanging the test.
  for (int c = 0; c < 20 && !seq.finished(); ++c) {
    setClock(t += 0.02f);
    seq.execute();
  }
  EXPECT_TRUE(seq.finished());
  // A lasts two cycles and B one. Without a new init, the second run of A would still count from
  // its first start and be over at once.
  std::vector<std::string> expected = {"init A",  "execute A", "execute A", "init B",  "execute B",
                                       "init A",  "execute A", "execute A"};
  EXPECT_EQ(FakeBehavior::log, expected);
  EXPECT_EQ(a.inits, 2);
}

TEST_F(Manager, MissingNamesAreReportedAndSkipped) {
  SkillsManager m(managerFiles());
  FakeBehavior a("A", 0.02f);
  m.addBehavior(&a);
  SequenceBehavior seq("seq", {"Gone", "A"}, &m);
  seq.init();
  testing::internal::CaptureStdout();
  setClock(2);
  seq.execute();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "sequence error Gone");
  // A missing name uses up its cycle: the error is printed now, and A is initialised only in the
  // next execute.
  EXPECT_EQ(a.inits, 0);
  setClock(2.02f);
  seq.execute();
  EXPECT_EQ(a.inits, 1);

  // While stdout carries rewards, the message has to go to stderr, with a line end, and leave
  // stdout untouched.
  agent::setStdoutIsRewardChannel(true);
  SequenceBehavior other("seq", {"Gone"}, &m);
  other.init();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  other.execute();
  std::string quietOut = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  agent::setStdoutIsRewardChannel(false);
  EXPECT_EQ(quietOut, "");
  EXPECT_EQ(err, "sequence error Gone\n");

  // A sequence without names is finished from the start, and executing it must still be harmless.
  SequenceBehavior empty("empty", {}, &m);
  empty.init();
  EXPECT_TRUE(empty.finished());
  empty.execute();
}

TEST_F(Manager, TimedBehaviourRestartsUntilItsTimeIsUp) {
  FakeBehavior inner("P", 0.4f);
  TimedBehavior timed("T", &inner, &world(), 1);
  setClock(10);
  timed.init();
  std::vector<float> restarts;
  float finishedAt = -1;
  for (int c = 1; c <= 100; ++c) {
    // The time is computed from the cycle number rather than summed, so rounding errors do not
    // build up over the cycles.
    float t = static_cast<float>(10.0 + 0.02 * c);
    setClock(t);
    int before = inner.inits;
    timed.execute();
    if (inner.inits != before) restarts.push_back(t - 10);
    if (timed.finished()) {
      finishedAt = t - 10;
      break;
    }
  }
  // The inner behaviour is first started by timed.init, so only later starts are listed here. The
  // 1 s is up during the third run, which is still played to its end: 0.4, 0.8, then finished at
  // 1.2.
  ASSERT_EQ(restarts.size(), 2u);
  EXPECT_NEAR(restarts[0], 0.4, 1e-4);
  EXPECT_NEAR(restarts[1], 0.8, 1e-4);
  EXPECT_NEAR(finishedAt, 1.2, 1e-4);

  // A missing inner behaviour counts as finished whatever the duration, and init and execute must
  // accept it.
  TimedBehavior none("N", nullptr, &world(), 5);
  EXPECT_TRUE(none.finished());
  none.init();
  none.execute();
}

TEST(SkillBase, TwentyEightNames) {
  const char* names[] = {"SKILL_NOTHING",        "SKILL_AIR_KICK",         "SKILL_BESIDE_RESTART", "SKILL_BESIDE_WALK",
                         "SKILL_DRIBBLE",        "SKILL_KICK",             "SKILL_RESTART",        "SKILL_ROTATE",
                         "SKILL_WALK",           "SKILL_STANDUP",          "SKILL_DIRECTED_KICK",  "SKILL_DIVE",
                         "SKILL_PATTERN_ALIGNER", "SKILL_HUMAN_STANDUP",   "SKILL_REVERSEBODY",    "SKILL_DOING_STANDUP",
                         "SKILL_STABLE_WALK",    "SKILL_WALK_NEU",         "SKILL_NAO_STANDUP",    "SKILL_TFS_WALK",
                         "SKILL_NAO_KICK",       "SKILL_NAO_BESIDE_WALKING", "SKILL_TFS_TURN",     "SKILL_TFS_FAST_WALK",
                         "SKILL_TFS_BACK_WALK",  "SKILL_TFS_RWB",          "SKILL_NAO_KICK2",      "SKILL_TFS_ROTATE"};
  // This check has to stop the test, because the loop below indexes names up to NUMBER_OF_SKILLS.
  ASSERT_EQ(sizeof(names) / sizeof(names[0]), static_cast<std::size_t>(SkillBase::NUMBER_OF_SKILLS));
  for (int i = 0; i < SkillBase::NUMBER_OF_SKILLS; ++i) EXPECT_EQ(SkillBase::skillsName[i], names[i]) << i;

  // Only the index is overridden; the name comes from the table, where entry 11 is SKILL_DIVE.
  struct Dive : SkillBase {
    void perform() override {}
    int getSkillIndex() const override { return 11; }
  } dive;
  EXPECT_EQ(dive.getName(), "SKILL_DIVE");

  GaitGenerator gait;
  gait.setName("tfs");
  EXPECT_EQ(gait.getName(), "tfs");
}

class Composed : public Manager {};

TEST_F(Composed, OneCycleToStartOneToMoveOn) {
  ComposedBehavior none("none", 0);
  EXPECT_TRUE(none.finished());
  // A negative count is expected to give the exception that new[] throws for a negative length.
  EXPECT_THROW(ComposedBehavior("bad", -1), std::bad_array_new_length);

  ComposedBehavior c("c", 2);
  // Allocated with new because the composition takes ownership of an assigned behaviour and
  // deletes it.
  auto* a = new FakeBehavior("A", 0.02f);
  c.assignSubBehavior(a, 0);
  setClock(1);
  c.execute();  // init A
  c.execute();  // A not finished at its start time
  setClock(1.02f);
  c.execute();  // A finished: move on
  EXPECT_EQ(c.getCurrent(), 1);
  c.execute();  // position 1 is empty: wait
  c.execute();
  EXPECT_EQ(c.getCurrent(), 1);
  auto* b = new FakeBehavior("B", 0.02f);
  c.assignSubBehavior(b, 1);
  // This call only initialises B, at 1.02. By 1.04 its 0.02 s are over, so the composition moves
  // past it without ever executing it.
  c.execute();
  setClock(1.04f);
  c.execute();
  EXPECT_TRUE(c.finished());
  std::vector<std::string> expected = {"init A", "execute A", "init B"};
  EXPECT_EQ(FakeBehavior::log, expected);
  c.init();  // a finished composition does not replay
  c.execute();
  EXPECT_EQ(FakeBehavior::log.size(), 3u);

  // This object lives on the stack, so a composition that took ownership of it would delete memory
  // that did not come from new.
  FakeBehavior outside("O", 1);
  c.assignSubBehavior(&outside, 2);  // not a position: the caller keeps it
}

TEST_F(Composed, ReplacementIsInitialisedAndOldOneFreed) {
  // Static because a member function of a local class cannot use the enclosing function's
  // automatic variables. It is set to 0 below so that a repeated run starts afresh.
  static int destroyed = 0;
  struct Counted : FakeBehavior {
    using FakeBehavior::FakeBehavior;
    ~Counted() override { ++destroyed; }
  };
  destroyed = 0;
  {
    ComposedBehavior c("c", 1);
    c.assignSubBehavior(new Counted("A", 5), 0);
    setClock(3);
    c.execute();
    c.execute();
    auto* r = new Counted("R", 5);
    c.assignSubBehavior(r, 0);
    // The replaced behaviour is freed during the assignment, not later by the destructor.
    EXPECT_EQ(destroyed, 1);
    // The position had already been started with the old behaviour, yet the replacement must get
    // its own init cycle before its first execute.
    c.execute();
    EXPECT_EQ(r->inits, 1);
    EXPECT_EQ(r->executes, 0);
    c.execute();
    EXPECT_EQ(r->executes, 1);
  }
  EXPECT_EQ(destroyed, 2);  // the destructor frees what it holds
}

}  // namespace
