#include "driver/pipeline.h"

#include <sched.h>

#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/record_queue.h"
#include "driver/slot_ring.h"

namespace dune {
namespace {

// A profile read ahead of the model, with the messages of its reading.
struct ReadProfile {
  SurveyedProfile survey;
  ProfileNotes notes;
  Diagnostics messages;
};
constexpr std::size_t kReadAhead = 64;  // profiles

class Pipeline {
 public:
  Pipeline(ProfileSteps& steps, Diagnostics& diagnostics)
      : steps_(steps), diagnostics_(diagnostics), files_(diagnostics.files()) {}

  void run() {
    // Where each of the three threads has a core, the reading and the
    // writing look for work again by themselves, on a short sleep, so that
    // the model's thread never makes a call to wake them; on fewer cores
    // their looking would take turns from the model, and they sleep until
    // woken.
    const Waits helpers = cores_allowed() >= 3 ? Waits::Polling : Waits::Sleeping;
    RecordQueue queue([this](ProfileCopy& c) { write(c); }, helpers);
    // The model waits for one profile, the reading (which is faster) for
    // three quarters of the ring.
    SlotRing<ReadProfile> reads(kReadAhead, 1, kReadAhead / 4 * 3, Waits::Sleeping, helpers);
    std::thread reader([&] { read_all(reads); });
    std::exception_ptr model_failure;
    bool read_to_the_end = false;
    try {
      read_to_the_end = model_all(reads, queue);
    } catch (...) {
      model_failure = std::current_exception();
    }
    if (!read_to_the_end) reads.stop();
    reader.join();
    queue.finish();
    steps_.report_reading_to(diagnostics_);
    // The writing fails on a profile the model has reached, the model on
    // one the reading has.
    if (queue.failure()) std::rethrow_exception(queue.failure());
    if (model_failure) std::rethrow_exception(model_failure);
    // The survey's end, or the profile that could not be read.
    if (last_read_ != nullptr) diagnostics_.merge(last_read_->messages);
    if (read_failure_) std::rethrow_exception(read_failure_);
  }

 private:
  // The reading thread: the profiles one after the other into the ring,
  // each with the messages of its reading.
  void read_all(SlotRing<ReadProfile>& reads) {
    ReadProfile* slot = nullptr;
    try {
      while ((slot = reads.to_fill()) != nullptr) {
        for (const std::string& f : files_) slot->messages.name_file(f);
        steps_.report_reading_to(slot->messages);
        if (!steps_.read(slot->survey, slot->notes)) break;
        reads.hand_over();
      }
    } catch (...) {
      read_failure_ = std::current_exception();
    }
    last_read_ = slot;
    reads.close();
  }

  // This thread: the model of each profile read, handed to the writing
  // thread. False when the writing failed before the reading was over.
  bool model_all(SlotRing<ReadProfile>& reads, RecordQueue& queue) {
    Diagnostics held;  // a profile's messages, between the two rings
    while (ReadProfile* read = reads.to_take()) {
      take_profile_read(read->survey, steps_.profile());
      notes_ = read->notes;
      std::swap(held, read->messages);
      reads.give_back();
      const ModelledProfile m = steps_.model(notes_);
      ProfileCopy* copy = queue.next();
      if (copy == nullptr) return false;
      copy->take(m.records);
      std::swap(copy->messages, held);
      queue.hand_over();
      if (m.failure) std::rethrow_exception(m.failure);
    }
    return true;
  }

  // The writing thread: a profile's messages, then its records.
  void write(ProfileCopy& c) {
    diagnostics_.merge(c.messages);
    c.messages.clear();
    steps_.write(c.records);
  }

  ProfileSteps& steps_;
  Diagnostics& diagnostics_;
  const std::vector<std::string> files_;  // the files named before the threads start
  ProfileNotes notes_;                    // of the profile being modelled
  // Set on the reading thread, read once it has ended.
  ReadProfile* last_read_ = nullptr;  // where the reading stopped
  std::exception_ptr read_failure_;
};

}  // namespace

unsigned cores_allowed() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

void run_pipelined(ProfileSteps& steps, Diagnostics& diagnostics) { Pipeline(steps, diagnostics).run(); }

}  // namespace dune
