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
  // The pre-storm positions, for the tables written behind the model.
  for (int I = 1; I <= g.NELM && I <= WorkingGrid::kContourSlots; ++I) grid.XPRE(I) = g.XPRE(I);
}

void ProfileCopy::take_figures(const ProfileNotes& notes, const ProfileFigures& figures) {
  records.notes = notes;
  records.figures = figures;
}

RecordQueue::RecordQueue(Write write) : write_(std::move(write)) {
  thread_ = std::thread([this] { write_all(); });
}

RecordQueue::~RecordQueue() { finish(); }

ProfileCopy* RecordQueue::next() {
  ProfileCopy* slot = ring_.to_fill();
  if (slot != nullptr) slot->records.stage = RecordStage::None;
  return slot;
}

void RecordQueue::hand_over() { ring_.hand_over(); }

void RecordQueue::finish() {
  if (!thread_.joinable()) return;
  ring_.close();
  thread_.join();
}

bool RecordQueue::write_one(const ProfileRecords& r) {
  ++written_;
  RecordStage stage = RecordStage::Survey;
  try {
    for (; stage <= r.stage; stage = static_cast<RecordStage>(static_cast<int>(stage) + 1)) {
      write_(r, stage);
    }
  } catch (const Error& e) {
    failure_ = Failure{written_, stage, e.what()};
    return false;
  }
  return true;
}

void RecordQueue::write_all() {
  while (ProfileCopy* slot = ring_.to_take()) {
    if (!write_one(slot->records)) {
      ring_.stop();
      return;
    }
    ring_.give_back();
  }
}

}  // namespace dune
