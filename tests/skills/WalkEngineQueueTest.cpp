// Footsteps and the walk engine's footstep queue.
#include <gtest/gtest.h>

#include <stdexcept>

#include "skills/Footstep.h"
#include "skills/FootstepPlanner.h"

namespace {

// The queue alone, without planning.
class PlannerQueueOnly : public FootstepPlanner {
 public:
  // There is no engine behind this planner, so none of the overrides may use one; the tests stay
  // with the queue functions of the base class.
  PlannerQueueOnly() : FootstepPlanner(nullptr) {}
  bool Init(int) override { return true; }
  bool Finished() override { return finished; }
  void Update() override {}
  void ChangeVelocity(float, float, float, float) override {}
  void ChangeParams(std::vector<float>&) override {}
  void ContinuePrevWalk() override {}
  int GetID() override { return -1; }
  Vector3f GetVelocity(Vector, Vector) override { return Vector3f(); }
  Vector3f GetSupportPosition(float t, int i) override { return GetFootstepT(t, i).position; }
  Vector3f GetSwingPosition(float) override { return Vector3f(); }
  float GetSupportOrientation(float, int) override { return 0; }
  float GetSwingOrientation(float) override { return 0; }
  float GetPeriod() override { return 0.2f; }
};

// x serves as a label: tests recognise a footstep by it after the queue has been edited.
Footstep queuedStep(float x, float duration, int foot) { return Footstep(Vector3f(x, 0, 0), 0, duration, foot, -1); }

// Here x equals the index. The first two footsteps have no duration, so time effectively starts at
// index 2.
PlannerQueueOnly fiveSteps() {
  PlannerQueueOnly q;
  q.Add(queuedStep(0, 0, 0));
  q.Add(queuedStep(1, 0, 1));
  q.Add(queuedStep(2, 0.2f, 2));
  q.Add(queuedStep(3, 0.2f, 0));
  q.Add(queuedStep(4, 0.2f, 1));
  return q;
}

TEST(WalkEngineQueue, FootstepValues) {
  const Footstep d;
  EXPECT_EQ(d.position, Vector3f(0, 0, 0));
  EXPECT_EQ(d.orientation, 0);
  EXPECT_EQ(d.duration, 0);
  EXPECT_EQ(d.doubleSupportRatio, 0);
  EXPECT_EQ(d.foot, 2);
  EXPECT_EQ(d.tag, -1);

  Footstep f(Vector3f(1, 2, 0), 10, 1.0f, 1, 7);
  EXPECT_EQ(f.tag, 7);
  EXPECT_EQ(f.doubleSupportRatio, 0);
  // With no double support the whole footstep is single support.
  EXPECT_FLOAT_EQ(f.GetDblSupportT1(), -0.005f);
  EXPECT_FLOAT_EQ(f.GetDblSupportT2(), 1.005f);
  // The first limit lies below 0 and the second beyond the duration, so even time 0 counts as
  // single support.
  EXPECT_EQ(f.GetSupportPhase(0), 3);
  EXPECT_EQ(f.GetSupportFoot(0.999f), 1);

  // Half of the ratio falls at each end: 0.1 s at the start and from 0.9 s on, with both limits
  // moved outward or inward by 0.005 to 0.095 and 0.905.
  f.doubleSupportRatio = 0.2f;
  EXPECT_FLOAT_EQ(f.GetDblSupportT1(), 0.095f);
  EXPECT_FLOAT_EQ(f.GetDblSupportT2(), 0.905f);
  EXPECT_EQ(f.GetSupportFoot(0.05f), 2);
  EXPECT_EQ(f.GetSupportFoot(0.5f), 1);
  // 2 is the double support at the start, 3 the single support and 4 the double support at the
  // end.
  EXPECT_EQ(f.GetSupportPhase(0.05f), 2);
  EXPECT_EQ(f.GetSupportPhase(0.5f), 3);
  EXPECT_EQ(f.GetSupportPhase(0.95f), 4);

  // Set must also reset the ratio, or a reused footstep would keep the 0.2 from before.
  f.Set(Vector3f(3, 4, 0), 5, 0.3f, 0, -1);
  EXPECT_EQ(f.doubleSupportRatio, 0);
  EXPECT_EQ(f.position, Vector3f(3, 4, 0));
  EXPECT_EQ(f.foot, 0);

  // Equal contents are still two footsteps.
  const Footstep a = queuedStep(1, 0.2f, 0), b = queuedStep(1, 0.2f, 0);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a == a);
}

TEST(WalkEngineQueue, TimeLookup) {
  PlannerQueueOnly q = fiveSteps();
  struct Case {
    float t;
    int index;
  };
  // Time runs from the start of index 2. A boundary belongs to the later footstep, so 0.2 gives 3,
  // and a small tolerance lets 0.19995 count as 0.2 and -0.00005 as 0. Times past the end stay at
  // index 4, and negative ones walk back.
  for (const Case c : {Case{0.1f, 2}, Case{0.2f, 3}, Case{0.19995f, 3}, Case{0.3f, 3}, Case{0.4f, 4},
                       Case{100, 4}, Case{-0.001f, 1}, Case{-0.00005f, 2}}) {
    EXPECT_EQ(q.GetFootstepPosT(c.t, 2), c.index) << c.t;
    EXPECT_EQ(q.GetFootstepT(c.t, 2).position.x, c.index) << c.t;
  }
  // From the end of the queue: the last index without reading durations.
  EXPECT_EQ(q.GetFootstepPosT(0.5f, 5), 4);
  // Zero-length footsteps pass at once.
  EXPECT_EQ(q.GetFootstepPosT(0, 0), 2);
  // Before footstep 0 there is nothing.
  EXPECT_EQ(q.GetFootstepPosT(-1, 0), -1);
  // The position lookup reports -1, but fetching the footstep itself has to throw, since there is
  // no element to refer to.
  EXPECT_THROW(q.GetFootstepT(-1, 0), std::out_of_range);

  EXPECT_FLOAT_EQ(q.GetTotalDuration(2), 0.6f);
  // A start index past the last footstep sums nothing and gives 0 instead of throwing.
  EXPECT_EQ(q.GetTotalDuration(5), 0);
}

TEST(WalkEngineQueue, EditingAndSearch) {
  PlannerQueueOnly q = fiveSteps();
  // A range whose first index is above its last removes nothing.
  q.Remove(3, 2);
  EXPECT_EQ(q.GetNumberOfSteps(), 5u);
  // An index beyond the end appends.
  q.Insert(queuedStep(9, 0, 0), 1000);
  EXPECT_EQ(q.GetNumberOfSteps(), 6u);
  EXPECT_EQ(q.GetFootstep(5).position.x, 9);
  q.Insert(queuedStep(8, 0, 0), 1);
  EXPECT_EQ(q.GetFootstep(1).position.x, 8);
  EXPECT_EQ(q.GetFootstep(2).position.x, 1);
  q.Remove(1);
  // Removing past the end is ignored, so the count drops by one for the two calls.
  q.Remove(100);
  EXPECT_EQ(q.GetNumberOfSteps(), 6u);
  // Both ends are included: indices 3 to 5 go and three footsteps remain.
  q.Remove(3, q.GetNumberOfSteps() - 1);
  ASSERT_EQ(q.GetNumberOfSteps(), 3u);
  EXPECT_EQ(q.GetLast().position.x, 2);
  q.Remove();
  EXPECT_EQ(q.GetFootstep(0).position.x, 1);

  // right, left, both
  PlannerQueueOnly s;
  s.Add(queuedStep(0, 0, 0));
  s.Add(queuedStep(1, 0, 1));
  s.Add(queuedStep(2, 0.2f, 2));
  // The search runs backwards from before the given index and returns a pointer into the queue, so
  // the address itself is compared.
  EXPECT_EQ(s.GetPreviousLeft(2), &s.GetFootstep(1));
  EXPECT_EQ(s.GetPreviousRight(2), &s.GetFootstep(0));
  EXPECT_EQ(s.GetPreviousLeft(0), nullptr);
  EXPECT_EQ(s.GetPreviousRight(-1), nullptr);
  EXPECT_EQ(s.GetPrevious().position.x, 1);
  EXPECT_EQ(s.GetCurrent().position.x, 2);

  // Short queues throw from every index accessor.
  EXPECT_THROW(s.GetNext(), std::out_of_range);
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_THROW(s.GetFootstep(0), std::out_of_range);
  EXPECT_THROW(s.GetPrevious(), std::out_of_range);
  EXPECT_THROW(s.GetCurrent(), std::out_of_range);
  EXPECT_THROW(s.GetLast(), std::out_of_range);
  EXPECT_THROW(s.GetFootstepT(0, 0), std::out_of_range);
  s.Remove();  // nothing to remove
  // The searches answer an empty queue with null, unlike the index accessors above, which throw.
  EXPECT_EQ(s.GetPreviousLeft(2), nullptr);
  EXPECT_EQ(FootstepPlanner::INITIAL_STEP_POS, 2.0f);
}

}  // namespace
