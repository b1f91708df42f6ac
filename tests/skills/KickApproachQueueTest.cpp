// Footsteps and the kick-approach walk's footstep queue.
#include <gtest/gtest.h>

#include <stdexcept>

#include "skills/CFootstep.h"
#include "skills/CFootstepPlanner.h"

namespace {

// The queue alone, without planning.
class QueueOnly : public CFootstepPlanner {
 public:
  // No walk is attached, since nothing here plans; GetZMP returns the footstep position so that
  // the time lookup can be checked through it.
  QueueOnly() : CFootstepPlanner(nullptr) {}
  void Update() override {}
  Vector3f GetZMP(float t, int i) override { return GetFootstepT(t, i).position; }
  bool Finished() override { return finished; }
  Vector3f GetSwingPosition(float) override { return Vector3f(); }
  float GetPeriod() override { return 0.4f; }
};

// x serves as a label: tests recognise a footstep by it after lookups and edits.
CFootstep step(float x, float duration, int foot) {
  return CFootstep(Vector3f(x, 0, 0), std::make_pair(0.0f, 0.0f), duration, foot);
}

TEST(KickApproachQueue, FootstepValues) {
  const CFootstep d;
  EXPECT_EQ(d.position, Vector3f(0, 0, 0));
  EXPECT_EQ(d.duration, 0);
  EXPECT_EQ(d.doubleSupportRatio, 0);
  EXPECT_EQ(d.foot, 2);

  CFootstep f(Vector3f(1, 2, 0), std::make_pair(0.1f, 0.2f), 1.0f, 1);
  f.doubleSupportRatio = 0.2f;
  // Half of the 0.2 s double support lies at either end, less 0.005 s: 0.1 - 0.005 = 0.095 and 1 -
  // 0.095 = 0.905.
  EXPECT_FLOAT_EQ(f.GetDblSupportT1(), 0.095f);
  EXPECT_FLOAT_EQ(f.GetDblSupportT2(), 0.905f);
  EXPECT_EQ(f.GetSupportFoot(0.05f), 2);
  EXPECT_EQ(f.GetSupportFoot(0.5f), 1);
  EXPECT_EQ(f.GetSupportFoot(0.95f), 2);
  // The phase tells the two double supports apart, 2 at the start and 4 at the end, where
  // GetSupportFoot gives 2 for both.
  EXPECT_EQ(f.GetSupportPhase(0.05f), 2);
  EXPECT_EQ(f.GetSupportPhase(0.5f), 3);
  EXPECT_EQ(f.GetSupportPhase(0.95f), 4);
  // Set also clears the ratio, so a reused footstep has to be given its ratio again.
  f.Set(Vector3f(3, 4, 0), std::make_pair(0.0f, 0.0f), 0.4f, 0);
  EXPECT_EQ(f.doubleSupportRatio, 0);
  // Ratio 0: the whole footstep is single support.
  EXPECT_FLOAT_EQ(f.GetDblSupportT1(), -0.005f);
  // The bounds become -0.005 and 0.405, so both ends of the 0.4 s still fall inside single
  // support.
  EXPECT_EQ(f.GetSupportPhase(0), 3);
  EXPECT_EQ(f.GetSupportPhase(0.4f), 3);

  // Identity, not contents.
  const CFootstep a = step(1, 0.4f, 0), b = step(1, 0.4f, 0);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a == a);
}

TEST(KickApproachQueue, TimeLookup) {
  QueueOnly q;
  for (float x : {0.f, 1.f, 2.f, 3.f, 4.f}) q.Add(step(x, 0.4f, 0));
  struct Case {
    float t;
    int i;
    int index;
  };
  // Time counts from the start of footstep i. Within 0.0001 s of an end the next footstep already
  // applies, so 0.39995 gives 3 and 0.3998 gives 2. A start past the queue gives i - 1, which may
  // itself be past the end, as 7 gives 6.
  for (const Case& c : {Case{0.2f, 2, 2}, Case{0.4f, 2, 3}, Case{0.39995f, 2, 3}, Case{0.3998f, 2, 2},
                        Case{100, 2, 4}, Case{-0.001f, 2, 1}, Case{-0.00005f, 2, 2}, Case{0.5f, 5, 4},
                        Case{0.8f, 0, 2}, Case{0.2f, 7, 6}}) {
    EXPECT_EQ(q.GetFootstepPosT(c.t, c.i), c.index) << c.t << " from " << c.i;
  }
  EXPECT_EQ(q.GetFootstepT(0.5f, 2).position.x, 3);
  // A negative time goes back a single footstep, however large it is.
  EXPECT_EQ(q.GetFootstepT(-1, 2).position.x, 1);
  EXPECT_EQ(q.GetFootstepT(-1, 0).position.x, 4);  // index -1: the last
  EXPECT_EQ(q.GetZMP(0.1f, 2).x, 2);
  EXPECT_FLOAT_EQ(q.GetTotalDuration(2), 1.2f);
  EXPECT_EQ(q.GetTotalDuration(5), 0);
}

TEST(KickApproachQueue, ClampingAccessorsAndEditing) {
  QueueOnly q;
  // Accessors clamp to the last footstep, but an empty queue has none and throws.
  EXPECT_THROW(q.GetCurrent(), std::out_of_range);
  EXPECT_THROW(q.GetFootstepT(0, 0), std::out_of_range);
  EXPECT_EQ(q.GetPreviousLeft(2), nullptr);
  q.Remove();  // nothing to remove
  q.Add(step(0, 0, 0));
  EXPECT_EQ(q.GetPrevious().position.x, 0);
  q.Add(step(1, 0, 0));
  // The current footstep is index 2; with fewer queued the last one stands in for it.
  EXPECT_EQ(q.GetCurrent().position.x, 1);
  EXPECT_EQ(q.GetNext().position.x, 1);
  for (float x : {2.f, 3.f, 4.f}) q.Add(step(x, 0.4f, 0));
  EXPECT_EQ(q.GetFootstep(7).position.x, 4);
  EXPECT_EQ(q.GetPrevious().position.x, 1);
  EXPECT_EQ(q.GetNext().position.x, 3);

  // An insert position past the end appends.
  q.Insert(step(9, 0, 1), 1000);
  EXPECT_EQ(q.GetNumberOfSteps(), 6u);
  EXPECT_EQ(q.GetLast().position.x, 9);
  q.Insert(step(8, 0, 1), 1);
  EXPECT_EQ(q.GetFootstep(1).position.x, 8);
  q.Remove(1);
  // Removing an index that does not exist changes nothing, and neither does the reversed range
  // below.
  q.Remove(100);
  EXPECT_EQ(q.GetNumberOfSteps(), 6u);
  q.Remove(3, 2);
  EXPECT_EQ(q.GetNumberOfSteps(), 6u);
  // Both ends of the range are included: 3 to 5 goes and three footsteps remain.
  q.Remove(3, q.GetNumberOfSteps() - 1);
  ASSERT_EQ(q.GetNumberOfSteps(), 3u);
  EXPECT_EQ(q.GetLast().position.x, 2);
  q.Remove(1, 50);  // stops at the end
  EXPECT_EQ(q.GetNumberOfSteps(), 1u);
  q.Remove();
  EXPECT_TRUE(q.IsEmpty());

  q.SetFinished(true);
  EXPECT_TRUE(q.Finished());
  q.Clear();
  EXPECT_TRUE(q.IsEmpty());
}

TEST(KickApproachQueue, BackwardSearch) {
  QueueOnly q;
  q.Add(step(0, 0, 0));
  q.Add(step(1, 0, 1));
  q.Add(step(2, 0.3f, 2));
  ASSERT_NE(q.GetPreviousLeft(2), nullptr);
  // The double-support footstep at index 2 matches neither side, so the search passes over it.
  EXPECT_EQ(q.GetPreviousLeft(2)->position.x, 1);
  EXPECT_EQ(q.GetPreviousRight(2)->position.x, 0);
  EXPECT_EQ(q.GetPreviousRight(-1), nullptr);
  EXPECT_EQ(q.GetPreviousLeft(0), nullptr);
  EXPECT_EQ(q.GetPreviousLeft(10)->position.x, 1);  // from the last footstep
  q.GetFootstep(1).foot = 0;
  EXPECT_EQ(q.GetPreviousLeft(2), nullptr);
}

}  // namespace
