// A ring hands every slot over once, in order, whichever side sleeps and
// whichever looks again by itself; it ends when the filler closes it, and
// stops the filler when the taker stops taking.
#include "driver/slot_ring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace dune {
namespace {

struct Numbered {
  int n = 0;
};

struct Sides {
  Waits taker, filler;
  const char* what;
};

constexpr Sides kSides[] = {
    {Waits::Sleeping, Waits::Sleeping, "both sleep"},
    {Waits::Polling, Waits::Sleeping, "the taker polls"},
    {Waits::Sleeping, Waits::Polling, "the filler polls"},
    {Waits::Polling, Waits::Polling, "both poll"},
};

TEST(SlotRingTest, HandsEverySlotOverInOrderAndEndsWhenClosed) {
  constexpr int kCount = 5000;  // many times round a ring of 8
  for (const Sides& s : kSides) {
    SCOPED_TRACE(s.what);
    SlotRing<Numbered> ring(8, 6, 2, s.taker, s.filler);
    std::thread filler([&] {
      for (int n = 1; n <= kCount; ++n) {
        Numbered* slot = ring.to_fill();
        ASSERT_NE(slot, nullptr);
        slot->n = n;
        ring.hand_over();
      }
      ring.close();
    });
    std::vector<int> taken;
    while (Numbered* slot = ring.to_take()) {
      taken.push_back(slot->n);
      ring.give_back();
    }
    filler.join();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kCount));
    for (int n = 1; n <= kCount; ++n) ASSERT_EQ(taken[static_cast<std::size_t>(n - 1)], n);
  }
}

TEST(SlotRingTest, ATakerThatStopsStopsTheFiller) {
  for (const Sides& s : kSides) {
    SCOPED_TRACE(s.what);
    SlotRing<Numbered> ring(8, 6, 2, s.taker, s.filler);
    int filled = 0;
    std::thread filler([&] {
      while (Numbered* slot = ring.to_fill()) {  // until the taker stops
        slot->n = ++filled;
        ring.hand_over();
      }
      ring.close();
    });
    for (int n = 1; n <= 20; ++n) {
      Numbered* slot = ring.to_take();
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(slot->n, n);
      ring.give_back();
    }
    ring.stop();
    filler.join();
    EXPECT_LE(filled, 20 + 8);  // no more than a ring ahead of what was taken
  }
}

}  // namespace
}  // namespace dune
