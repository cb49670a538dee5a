// One county on the cores a run may use. Its profiles are read in chunks of
// a few, one after the other; each chunk is modelled on a core of its own
// from a fresh state, its records edited there too, while the next chunks
// are read; the chunks are taken in their order on the run's thread, where
// the state carried from profile to profile is known (carried_state.h). A
// profile whose record reads what that state holds keeps its results and
// records; one that does not is modelled again there, from that state.
// The totals and running sums are taken in the order of the profiles. The
// files and the messages are those of the run on one thread.
//
// Memory: the window of chunks in flight, at most ChunkPlan::window of
// ChunkPlan::profiles profiles each, whatever the county's size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/fixed_files.h"
#include "driver/pipeline.h"
#include "driver/profile_model.h"
#include "driver/record_queue.h"
#include "reports/report.h"
#include "results/profile_figures.h"
#include "storm/carried_state.h"

namespace dune {

// A profile of a chunk: as read, then as modelled apart from the run.
struct ApartProfile {
  SurveyedProfile survey;
  ProfileNotes notes;
  Diagnostics messages;  // of its reading
  double NPROF = 0.0;    // profiles before it
  // As modelled in the chunk's state.
  RecordStage stage = RecordStage::None;  // as far as the model went
  bool failed = false;                    // the model stopped on an error: it is modelled again
  float A = 0.0f;
  double VOLE = 0.0;
  ProfileFigures figures;
  BlockSums sums;    // what its block adds to the report's totals
  CarriedLeft left;  // what it read and left of the carried state
  FixedFiles::Ends ends{};  // where its records end in the chunk's texts
  // With extras (tables written behind a model): the profile's values they
  // are given, copied from the chunk's state.
  std::unique_ptr<ProfileCopy> behind;
};

// The model of chunks of profiles, on a core of its own.
class ApartModel {
 public:
  virtual ~ApartModel() = default;
  // The next chunk starts from the state the run starts its first profile in.
  virtual void start_chunk() = 0;
  // Models `p` and edits its records onto the ends of `texts`.
  virtual void model(ApartProfile& p, FixedFiles::Texts& texts) = 0;
};

// A run whose profiles can be modelled apart: the steps of ProfileSteps for
// the profiles modelled again, and these.
class ChunkSteps : public ProfileSteps {
 public:
  // The run's state, which each profile taken carries on.
  virtual RunState& state() = 0;
  // The run's files, where the records of the profiles taken go.
  virtual FixedFiles& files() = 0;
  // A model for one core, each chunk started from `start` (the run's state
  // before its first profile, kept while the run lasts); called before the
  // threads start.
  virtual std::unique_ptr<ApartModel> apart_model(const RunState& start) = 0;
  // On the run's thread, in the order of the profiles: the results of a
  // profile taken are looked at; `behind`, its records as the extras take
  // them (null without extras).
  virtual void take_results(const ApartProfile& p, const ProfileRecords* behind) = 0;
};

// How a county is cut.
struct ChunkPlan {
  int models = 1;     // threads modelling chunks, at most: two first, more as the reading outpaces them
  int profiles = 32;  // a chunk's profiles
  int window = 4;     // chunks in flight: read, being modelled, modelled or being taken
};

// Whether a county's run goes in chunks: on `cores` cores, enough for it,
// or with a chunk size given (for testing).
bool runs_in_chunks(int cores, int chunk);
// The chunks' models on all the cores but two (the reading, and the taking
// in order on the run's thread), at least two with a chunk size given; for
// a survey file of `survey_bytes` (0: not known), no more than it keeps at
// work: a model for each 400 KiB of it, about 250 profiles.
ChunkPlan chunk_plan(int cores, int chunk, std::uintmax_t survey_bytes = 0);
// The size of the survey file at `path`, which a plan goes by (its profiles
// are counted only as they are read); 0 where it cannot be told.
std::uintmax_t survey_bytes(const std::string& path);

// The writing of a chunked run failed (a disk that filled up): its records
// were handed to the files in other pieces than the run on one thread hands
// them, so the run on one thread, from the start, gives its files and its
// messages. The same where its threads could not be started.
struct ChunkedRunFailed {};

// Runs every profile of the survey through `steps` in chunks. The messages
// of each profile's reading are taken into `diagnostics` just before its
// records are written, where a run on one thread has them. Nothing else
// writes to `diagnostics` while it runs. Throws what ends the run on one
// thread where a profile cannot be read or modelled, with the same records
// written before; ChunkedRunFailed where the writing failed. Returns the
// profiles modelled again in the run's state.
long run_chunked(ChunkSteps& steps, Diagnostics& diagnostics, const ChunkPlan& plan);

}  // namespace dune
