// The records of finished profiles, handed from a run to a thread of their
// own that formats and writes them, one profile after the other in the
// order the run hands them over. A bounded ring of slots holds the profiles
// between the two, so the memory stays that of a few profiles whatever the
// county.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "driver/profile_records.h"
#include "driver/slot_ring.h"
#include "profile/grid.h"
#include "profile/storm_setup.h"
#include "records/diagnostics.h"
#include "records/survey.h"

namespace dune {

// A profile's records with their own copy of the values of the survey and
// the grid they show, packed one after the other: the run goes on with the
// next profile meanwhile, and only the part of the slot a profile fills is
// ever touched (a few KiB, where a whole survey and grid would take 36).
// The writing thread unpacks them into a survey, a grid and a series of its
// own.
class ProfileCopy {
 public:
  // Leaves the packed values uninitialised: each profile writes those it reads.
  ProfileCopy() {}
  ProfileCopy(const ProfileCopy&) = delete;
  ProfileCopy& operator=(const ProfileCopy&) = delete;

  ProfileRecords records;
  // The messages of the profile's reading, taken in where its records are
  // written: those of a profile the run never reached are never shown.
  Diagnostics messages;

  // Takes what the records show, to their stage.
  void take(const ProfileRecords& r);

  // Gives `survey`, `grid` and `series` what the records taken show, and
  // points the records at them.
  void unpack(SurveyedProfile& survey, WorkingGrid& grid, StormSeries& series);

 private:
  void pack(const float* from, int n);
  const float* unpack(const float* from, int n, float* to) const;

  ProfileHeader header_;
  long first_line_ = 0;
  // The survey's coordinate fields as read, when it has them.
  bool as_written_ = false;
  std::string fields_as_written_;
  int NINIT_ = 0, IDUNE_ = 0, NDUNE_ = 0, NELM_ = 0;
  std::int32_t IRNG_ = 0;
  double WTL_ = 0.0;
  int NT_ = 0;
  // The survey's distances and elevations, the initial profile's, then the
  // contours' HA, XA, DIST and XPRE, and the dune's XLAND.
  static constexpr int kValues = 2 * SurveyedProfile::kPoints + 2 * WorkingGrid::kEntries +
                                 3 * WorkingGrid::kEntries + 2 * WorkingGrid::kContourSlots;
  float values_[kValues];
  int packed_ = 0;
};

class RecordQueue {
 public:
  // Writes the records of a profile, unpacked; it runs on the writing
  // thread, and what it throws ends the writing.
  using Write = std::function<void(ProfileCopy&)>;

  // `waits`: how the writing thread waits for the run's profiles.
  RecordQueue(Write write, Waits waits);
  // Waits for the writing thread: finish() if it was not called.
  ~RecordQueue();
  RecordQueue(const RecordQueue&) = delete;
  RecordQueue& operator=(const RecordQueue&) = delete;

  // The slot of the next profile, emptied; waits while every slot is
  // taken. nullptr once the writing has failed.
  ProfileCopy* next();
  // Hands the slot from next() to the writing thread.
  void hand_over();
  // No more profiles: waits until everything handed over is written, or
  // the writing has failed.
  void finish();
  // After finish(): what ended the writing, if anything did.
  std::exception_ptr failure() const { return failure_; }

 private:
  static constexpr std::size_t kSlots = 64;

  void write_all();

  Write write_;
  // The writing thread, when it sleeps, is woken for three quarters of the
  // slots (polling, it takes whatever it finds); the run, when the writing
  // has fallen that far behind, for a quarter.
  SlotRing<ProfileCopy> ring_;
  // The writing thread's survey, grid and series, unpacked from each slot.
  std::unique_ptr<SurveyedProfile> survey_ = std::make_unique<SurveyedProfile>();
  std::unique_ptr<WorkingGrid> grid_ = std::make_unique<WorkingGrid>();
  std::unique_ptr<StormSeries> series_ = std::make_unique<StormSeries>();
  std::exception_ptr failure_;  // set on the writing thread, read after it ends
  std::thread thread_;
};

}  // namespace dune
