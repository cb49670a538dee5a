/*
 * Carries profiles from the run's thread to a writing thread through a ring of reused slots. The
 * run gets a slot from next(), fills it with take() and passes it on with hand_over(). The writing
 * thread unpacks each slot into one survey, grid and series of its own, calls the write function
 * and gives the slot back. An exception from that function is kept and stops the ring, and
 * finish() joins the thread.
 */
#include "driver/record_queue.h"

#include <algorithm>

#include "records/error.h"

namespace dune {

void ProfileCopy::pack(const float* from, int n) {
  std::copy(from, from + n, values_ + packed_);
  packed_ += n;
}

const float* ProfileCopy::unpack(const float* from, int n, float* to) const {
  std::copy(from, from + n, to);
  return from + n;
}

void ProfileCopy::take(const ProfileRecords& r) {
  // The copied pointers still lead to the run's own survey, grid and series, which change with its
  // next profile; unpack() points them elsewhere.
  records = r;
  const SurveyedProfile& p = *r.survey;
  header_ = p.header;
  first_line_ = p.first_line;
  const int n = std::clamp(p.header.NPA, 0, SurveyedProfile::kPoints);
  packed_ = 0;
  // The values carry no lengths or marks, so unpack() must read in exactly this order with the
  // same counts. With NPA = 3, XIN fills values_[0] to [2], HIN [3] to [5], and XINIT starts at
  // [6].
  pack(&p.XIN(1), n);
  pack(&p.HIN(1), n);
  as_written_ = p.as_written;
  if (as_written_) {
    // Room for the most, as the string exchanged with the writing thread may have less.
    if (fields_as_written_.capacity() < kMostCoordinateColumns) fields_as_written_.reserve(kMostCoordinateColumns);
    fields_as_written_.assign(p.fields_as_written);
  }
  if (r.stage < RecordStage::Initial) return;
  const WorkingGrid& g = *r.g;
  NINIT_ = g.NINIT;
  pack(&g.XINIT(1), g.NINIT);
  pack(&g.HINIT(1), g.NINIT);
  if (r.stage < RecordStage::Results) return;
  IRNG_ = r.series->IRNG;
  WTL_ = r.series->WTL;
  NT_ = r.series->NT;
  IDUNE_ = g.IDUNE;
  NDUNE_ = std::clamp(g.NDUNE, 0, WorkingGrid::kContourSlots);
  NELM_ = g.NELM;
  pack(&g.HA(1), g.NELM);
  pack(&g.XA(1), g.NELM);
  pack(&g.DIST(1), std::min(g.NELM, WorkingGrid::kContourSlots));
  // The pre-storm positions, for the tables written behind the model.
  pack(&g.XPRE(1), std::min(g.NELM, WorkingGrid::kContourSlots));
  // The dune's landward face, for the figures worked out behind the model.
  pack(&g.XLAND(1), NDUNE_);
}

void ProfileCopy::unpack(SurveyedProfile& survey, WorkingGrid& grid, StormSeries& series) {
  records.survey = &survey;
  records.g = &grid;
  records.series = &series;
  survey.header = header_;
  survey.first_line = first_line_;
  const int n = std::clamp(header_.NPA, 0, SurveyedProfile::kPoints);
  const float* from = unpack(values_, n, &survey.XIN(1));
  from = unpack(from, n, &survey.HIN(1));
  // Exchanged, not copied: the slot's are written over by its next profile.
  survey.as_written = as_written_;
  survey.fields_as_written.swap(fields_as_written_);
  // Below this stage the grid keeps an earlier profile's values, so a reader must go by
  // records.stage.
  if (records.stage >= RecordStage::Initial) {
    grid.NINIT = NINIT_;
    from = unpack(from, NINIT_, &grid.XINIT(1));
    from = unpack(from, NINIT_, &grid.HINIT(1));
  }
  if (records.stage >= RecordStage::Results) {
    series.IRNG = IRNG_;
    series.WTL = WTL_;
    series.NT = NT_;
    grid.IDUNE = IDUNE_;
    grid.NELM = NELM_;
    from = unpack(from, NELM_, &grid.HA(1));
    from = unpack(from, NELM_, &grid.XA(1));
    from = unpack(from, std::min(NELM_, WorkingGrid::kContourSlots), &grid.DIST(1));
    from = unpack(from, std::min(NELM_, WorkingGrid::kContourSlots), &grid.XPRE(1));
    // Beyond the dune the grid of a run holds -1000.0: no landward face.
    grid.NDUNE = NDUNE_;
    unpack(from, NDUNE_, &grid.XLAND(1));
    // The grid is reused: after a dune of 5 contours, one of 2 would otherwise keep the old
    // XLAND(3) to XLAND(5).
    for (int I = NDUNE_ + 1; I <= WorkingGrid::kContourSlots; ++I) grid.XLAND(I) = -1000.0f;
  }
}

RecordQueue::RecordQueue(Write write, Waits waits)
    : write_(std::move(write)), ring_(kSlots, kSlots / 4 * 3, kSlots / 4, waits, Waits::Sleeping) {
  // Started last, as write_all() uses the ring and the unpacking targets at once.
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
  // Lets the destructor follow an explicit finish(): a joined thread is no longer joinable.
  if (!thread_.joinable()) return;
  ring_.close();
  thread_.join();
}

void RecordQueue::write_all() {
  while (ProfileCopy* slot = ring_.to_take()) {
    slot->unpack(*survey_, *grid_, *series_);
    try {
      write_(*slot);
    } catch (...) {
      // An exception leaving the thread's function would terminate the program, so it is kept for
      // failure().
      failure_ = std::current_exception();
      ring_.stop();
      return;
    }
    // Only now may the run refill the slot, as write_ was reading it until here.
    ring_.give_back();
  }
}

}  // namespace dune
