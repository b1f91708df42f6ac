#include <gtest/gtest.h>

#include <deque>

#include "world/RingBuffer.h"

namespace {

// Driven the way the ball history is, side by side with a deque, past several wrap-arounds.
TEST(RingBuffer, KeepsTheNewestFirstAndEvictsTheOldestLikeADeque) {
  RingBuffer<int, 6> ring;
  std::deque<int> reference;
  for (int v = 0; v < 20; ++v) {
    if (ring.size() >= 6) {
      ring.pop_back();
      reference.pop_back();
    }
    ring.push_front(v);
    reference.push_front(v);
    ASSERT_EQ(ring.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) EXPECT_EQ(ring[i], reference[i]) << "value " << v << " index " << i;
    EXPECT_EQ(ring.front(), v);
    EXPECT_EQ(ring.back(), reference.back());
  }
  EXPECT_EQ(ring.back(), 14);
}

}  // namespace
