#include "driver/record_queue.h"

#include <algorithm>

#include "records/error.h"

namespace dune {

void ProfileCopy::take_survey(double NPROF, const SurveyedProfile& p) {
  records.stage = RecordStage::Survey;
  records.NPROF = NPROF;
  survey.header = p.header;
  survey.first_line = p.first_line;
  const int n = std::clamp(p.header.NPA, 0, SurveyedProfile::kPoints);
  for (int I = 1; I <= n; ++I) {
    survey.XIN(I) = p.XIN(I);
    survey.HIN(I) = p.HIN(I);
  }
}

void ProfileCopy::take_initial(const WorkingGrid& g) {
  records.stage = RecordStage::Initial;
  grid.NINIT = g.NINIT;
  for (int I = 1; I <= g.NINIT; ++I) {
    grid.XINIT(I) = g.XINIT(I);
    grid.HINIT(I) = g.HINIT(I);
  }
}

void ProfileCopy::take_fort2(const SedimentBalance& balance, float efact) {
  records.stage = RecordStage::Fort2;
  records.balance = balance;
  records.efact = efact;
}

void ProfileCopy::take_results(const WorkingGrid& g, float A, double VOLE, int ITOP,
                               std::int32_t IRNG, double WTL) {
  records.stage = RecordStage::Results;
  records.A = A;
  records.VOLE = VOLE;
  records.ITOP = ITOP;
  records.IRNG = IRNG;
  records.WTL = WTL;
  grid.IDUNE = g.IDUNE;
  grid.NELM = g.NELM;
  for (int I = 1; I <= g.NELM; ++I) {
    grid.HA(I) = g.HA(I);
    grid.XA(I) = g.XA(I);
    grid.DIST(I) = g.DIST(I);
  }
}

RecordQueue::RecordQueue(Write write) : write_(std::move(write)) {
  for (std::size_t i = 0; i < kSlots; ++i) slots_.push_back(std::make_unique<ProfileCopy>());
  thread_ = std::thread([this] { write_all(); });
}

RecordQueue::~RecordQueue() { finish(); }

ProfileCopy* RecordQueue::next() {
  const std::size_t handed = handed_.load();
  if (handed - written_.load() == kSlots) {
    std::unique_lock<std::mutex> lock(mutex_);
    run_waits_ = true;
    wake_run_.wait(lock, [&] { return handed - written_.load() < kSlots || failed_.load(); });
    run_waits_ = false;
  }
  if (failed_.load()) return nullptr;
  ProfileCopy* slot = slots_[handed % kSlots].get();
  slot->records.stage = RecordStage::None;
  return slot;
}

void RecordQueue::hand_over() {
  const std::size_t handed = handed_.load() + 1;
  handed_.store(handed);
  if (writer_waits_.load() && handed - written_.load() >= kWake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_writer_.notify_one();
  }
}

void RecordQueue::finish() {
  if (!thread_.joinable()) return;
  finished_.store(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_writer_.notify_one();
  }
  thread_.join();
}

bool RecordQueue::write_one(const ProfileRecords& r) {
  RecordStage stage = RecordStage::Survey;
  try {
    for (; stage <= r.stage; stage = static_cast<RecordStage>(static_cast<int>(stage) + 1)) {
      write_(r, stage);
    }
  } catch (const Error& e) {
    failure_ = Failure{static_cast<long>(written_.load()) + 1, stage, e.what()};
    return false;
  }
  return true;
}

void RecordQueue::write_all() {
  for (;;) {
    const std::size_t written = written_.load();
    if (written == handed_.load()) {
      if (finished_.load() && written == handed_.load()) return;
      // Asleep until a few profiles wait, or the end.
      std::unique_lock<std::mutex> lock(mutex_);
      writer_waits_ = true;
      wake_writer_.wait(lock, [&] { return handed_.load() - written >= kWake || finished_.load(); });
      writer_waits_ = false;
      continue;
    }
    if (!write_one(slots_[written % kSlots]->records)) {
      failed_.store(true);
      std::lock_guard<std::mutex> lock(mutex_);
      wake_run_.notify_one();
      return;
    }
    written_.store(written + 1);
    if (run_waits_.load()) {
      std::lock_guard<std::mutex> lock(mutex_);
      wake_run_.notify_one();
    }
  }
}

}  // namespace dune
