// The records of finished profiles, handed from a run to a thread of their
// own that formats and writes them, one profile after the other in the
// order the run hands them over. A bounded ring of slots holds the profiles
// between the two, so the memory stays that of a few profiles whatever the
// county.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "driver/slot_ring.h"
#include "profile/storm_setup.h"
#include "profile/grid.h"
#include "records/survey.h"
#include "storm/scarp_balance.h"
#include "driver/county_input.h"

namespace dune {

// How far the records of a profile reach, in the order a run writes them.
enum class RecordStage {
  None,     // nothing of the profile yet
  Survey,   // the spacing line of the report and the SURVEY.DAT record
  Initial,  // the INITIAL.DAT record
  Fort2,    // the fort.2 record
  Results,  // VOLUME.OUT, AVALUE.OUT, the report's block, t.out, ERODED.DAT
};

// What the records of one profile are made of.
struct ProfileRecords {
  RecordStage stage = RecordStage::None;
  double NPROF = 0.0;                      // profiles before this one
  const SurveyedProfile* survey = nullptr;  // as read
  const WorkingGrid* g = nullptr;          // the initial smoothed profile, then the storm's grid
  SedimentBalance balance;
  float efact = 0.0f;
  float A = 0.0f;
  double VOLE = 0.0;
  int ITOP = 1;
  std::int32_t IRNG = 0;
  double WTL = 0.0;
  int NT = 0;  // storm steps
  // For the warnings about the results, looked at where the records are written.
  ProfileNotes notes;
};

// A profile's records with their own copy of the values of the survey and
// the grid they show, packed one after the other: the run goes on with the
// next profile meanwhile, and only the part of the slot a profile fills is
// ever touched (a few KiB, where a whole survey and grid would take 36).
// The writing thread unpacks them into a survey and a grid of its own.
class ProfileCopy {
 public:
  // Leaves the packed values uninitialised: each profile writes those it reads.
  ProfileCopy() {}
  ProfileCopy(const ProfileCopy&) = delete;
  ProfileCopy& operator=(const ProfileCopy&) = delete;

  ProfileRecords records;

  // Each takes what the records of one stage show and moves the stage on.
  void take_survey(double NPROF, const SurveyedProfile& p);
  void take_initial(const WorkingGrid& g);
  void take_fort2(const SedimentBalance& balance, float efact);
  void take_results(const WorkingGrid& g, float A, double VOLE, int ITOP, const StormSeries& series);
  void take_notes(const ProfileNotes& notes);

  // Gives `survey` and `grid` what the records taken show, and points the
  // records at them.
  void unpack(SurveyedProfile& survey, WorkingGrid& grid);

 private:
  void pack(const float* from, int n);
  const float* unpack(const float* from, int n, float* to) const;

  ProfileHeader header_;
  long first_line_ = 0;
  // The survey's coordinate fields as read, when it has them.
  bool as_written_ = false;
  std::string fields_as_written_;
  int NINIT_ = 0, IDUNE_ = 0, NDUNE_ = 0, NELM_ = 0;
  // The survey's distances and elevations, the initial profile's, then the
  // contours' HA, XA, DIST and XPRE, and the dune's XLAND.
  static constexpr int kValues = 2 * SurveyedProfile::kPoints + 2 * WorkingGrid::kEntries +
                                 3 * WorkingGrid::kEntries + 2 * WorkingGrid::kContourSlots;
  float values_[kValues];
  int packed_ = 0;
};

class RecordQueue {
 public:
  // Writes the records of one stage of a profile; it runs on the writing
  // thread, and an Error it throws ends the writing.
  using Write = std::function<void(const ProfileRecords&, RecordStage)>;

  // Where the writing failed: the profile (1 for the first one handed
  // over), the stage, and the error.
  struct Failure {
    long profile = 0;
    RecordStage stage = RecordStage::None;
    std::string message;
  };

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
  // After finish(): where the writing failed, if it did.
  const std::optional<Failure>& failure() const { return failure_; }

 private:
  static constexpr std::size_t kSlots = 64;

  void write_all();
  bool write_one(const ProfileRecords& r);

  Write write_;
  // The writing thread, when it sleeps, is woken for three quarters of the
  // slots (polling, it takes whatever it finds); the run, when the writing
  // has fallen that far behind, for a quarter.
  SlotRing<ProfileCopy> ring_;
  // The writing thread's survey and grid, unpacked from each slot.
  std::unique_ptr<SurveyedProfile> survey_ = std::make_unique<SurveyedProfile>();
  std::unique_ptr<WorkingGrid> grid_ = std::make_unique<WorkingGrid>();
  long written_ = 0;                // profiles written, on the writing thread
  std::optional<Failure> failure_;  // set on the writing thread, read after it ends
  std::thread thread_;
};

}  // namespace dune
