// A ring of slots between two threads: one fills slots and hands them over
// in order, the other takes them in the same order and gives them back.
// Each side counts its own slots without a lock; the two meet under the
// mutex only to sleep and to wake the other: the taker once `wake_taker`
// slots wait for it (or at the end), the filler once `wake_filler` slots
// are free again, so that neither wakes for every slot. A side may instead
// look again by itself on a short sleep (Waits::Polling) and go on with
// whatever it finds, so that the other side never spends a system call on
// waking it: the side that runs the model, whose time is the run's.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dune {

// How a side of a ring waits for the other.
enum class Waits {
  Sleeping,  // until the other side wakes it
  Polling,   // looking again every kPoll
};

template <class Slot>
class SlotRing {
 public:
  // A polling side looks again this often, and takes or fills whatever it
  // finds: long enough for a few profiles to wait for it each time, short
  // against the time the model takes for a ring of them (bench/README.md,
  // "A county in memory, the rings and the start").
  static constexpr std::chrono::microseconds kPoll{250};

  SlotRing(std::size_t slots, std::size_t wake_taker, std::size_t wake_filler,
           Waits taker = Waits::Sleeping, Waits filler = Waits::Sleeping)
      : wake_taker_at_(wake_taker), wake_filler_at_(wake_filler), taker_(taker), filler_(filler) {
    for (std::size_t i = 0; i < slots; ++i) slots_.push_back(std::make_unique<Slot>());
  }

  // The filling side. The next slot to fill, waiting while none is free;
  // nullptr once the taking side has stopped.
  Slot* to_fill() {
    const std::size_t handed = handed_.load();
    if (handed - taken_.load() == slots_.size()) {
      const std::size_t wanted = filler_ == Waits::Polling ? 1 : wake_filler_at_;
      wait(filler_, filler_waits_, wake_filler_, [&] {
        return slots_.size() - (handed - taken_.load()) >= wanted || stopped_.load();
      });
    }
    if (stopped_.load()) return nullptr;
    return slots_[handed % slots_.size()].get();
  }
  // Hands the slot from to_fill() over.
  void hand_over() {
    const std::size_t handed = handed_.load() + 1;
    handed_.store(handed);
    if (taker_waits_.load() && handed - taken_.load() >= wake_taker_at_) wake(wake_taker_);
  }
  // Nothing more will be handed over.
  void close() {
    closed_.store(true);
    wake(wake_taker_);
  }

  // The taking side. The oldest slot handed over, waiting for it; nullptr
  // once the ring is closed and every slot taken.
  Slot* to_take() {
    const std::size_t taken = taken_.load();
    if (taken == handed_.load()) {
      const std::size_t wanted = taker_ == Waits::Polling ? 1 : wake_taker_at_;
      wait(taker_, taker_waits_, wake_taker_,
           [&] { return handed_.load() - taken >= wanted || closed_.load(); });
      if (taken == handed_.load()) return nullptr;  // closed
    }
    return slots_[taken % slots_.size()].get();
  }
  // Gives the slot from to_take() back.
  void give_back() {
    const std::size_t taken = taken_.load() + 1;
    taken_.store(taken);
    if (filler_waits_.load() && slots_.size() - (handed_.load() - taken) >= wake_filler_at_) {
      wake(wake_filler_);
    }
  }
  // Takes no more: the filling side stops at its next to_fill().
  void stop() {
    stopped_.store(true);
    wake(wake_filler_);
  }

 private:
  // Waits until `ready()`: asleep, with `waits` set for the other side to
  // see, or polling, which the other side never sees.
  template <class Ready>
  void wait(Waits how, std::atomic<bool>& waits, std::condition_variable& sleeper, Ready ready) {
    if (how == Waits::Polling) {
      while (!ready()) std::this_thread::sleep_for(kPoll);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    waits = true;
    sleeper.wait(lock, ready);
    waits = false;
  }

  void wake(std::condition_variable& sleeper) {
    std::lock_guard<std::mutex> lock(mutex_);
    sleeper.notify_one();
  }

  // What each side writes stands on cache lines of its own, apart from what
  // the other side writes and from what neither writes, so that a store of
  // one side does not take a line away from the other at every slot.
  static constexpr std::size_t kLine = 64;

  // Never written after the start.
  std::vector<std::unique_ptr<Slot>> slots_;
  const std::size_t wake_taker_at_, wake_filler_at_;
  const Waits taker_, filler_;
  // Slots handed over and slots taken back, counted from the start: the
  // filler alone moves handed_ (and sets closed_, filler_waits_), the taker
  // alone taken_ (and sets stopped_, taker_waits_).
  alignas(kLine) std::atomic<std::size_t> handed_{0};
  std::atomic<bool> closed_{false}, filler_waits_{false};
  alignas(kLine) std::atomic<std::size_t> taken_{0};
  std::atomic<bool> stopped_{false}, taker_waits_{false};
  alignas(kLine) std::mutex mutex_;
  std::condition_variable wake_filler_, wake_taker_;
};

}  // namespace dune
