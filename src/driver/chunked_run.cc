#include "driver/chunked_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/cache_lines.h"

namespace dune {
namespace {

// A chunk of profiles in the window: read, modelled, then taken. Each
// thread waits on the chunk it is to work on next, so that a change wakes
// only those waiting on that chunk.
struct Chunk {
  enum class State { Free, Read, Modelled };
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::Free;  // under the mutex
  std::size_t seq = 0;        // the chunk's place in the survey, from 0, under the mutex
  std::vector<std::unique_ptr<ApartProfile>> profiles;
  int count = 0;            // profiles read into it
  bool last = false;        // the reading ended in it
  std::exception_ptr read_failure;  // the error the reading ended on
  Diagnostics end_messages;  // of the reading's end
  FixedFiles::Texts texts;   // its profiles' records, one after the other
};

// What the reading of a profile into `p` writes, asked for a profile
// ahead: the reading sets the pace of a large county, and `p` was read
// last on the cores of a model and of the run's thread.
void claim_for_reading(const ApartProfile& p) {
  const SurveyedProfile& s = p.survey;
  const std::size_t points = sizeof(float) * static_cast<std::size_t>(points_read(s.header));
  claim_for_writing(&s.header, sizeof s.header);
  claim_for_writing(&s.XIN(1), points);
  claim_for_writing(&s.HIN(1), points);
  claim_for_writing(s.fields_as_written.data(), s.fields_as_written.size());
  claim_for_writing(&p.notes, sizeof p.notes);
  claim_for_writing(&p.messages, sizeof p.messages);
}

class ChunkedRun {
 public:
  ChunkedRun(ChunkSteps& steps, Diagnostics& diagnostics, const ChunkPlan& plan)
      : steps_(steps),
        diagnostics_(diagnostics),
        files_(diagnostics.files()),
        start_(std::make_unique<const RunState>(steps.state())),
        chunk_profiles_(static_cast<std::size_t>(std::max(plan.profiles, 1))) {
    for (int k = 0; k < std::max(plan.window, 1); ++k) window_.push_back(std::make_unique<Chunk>());
    most_models_.store(std::max(plan.models, 1));
    wanted_models_.store(std::min(kFirstModels, most_models_.load()));
    models_.reserve(static_cast<std::size_t>(most_models_.load()));
    threads_.reserve(models_.capacity() + 1);
  }

  long run() {
    // Where the writing failed, or the first threads could not be started:
    // the run on one thread does it all.
    bool failed = false;
    try {
      threads_.emplace_back([this] { read_all(); });
      while (started_models_.load() < wanted_models_.load()) start_model();
      take_all();
    } catch (...) {
      failed = true;
    }
    stop();
    for (std::thread& t : threads_) t.join();
    // The reading's messages from now on (the end of the inputs) are the run's.
    steps_.report_reading_to(diagnostics_);
    if (failed) throw ChunkedRunFailed();
    // Where the run on one thread stops too, with the same records written.
    if (input_failure_) std::rethrow_exception(input_failure_);
    return modelled_again_;
  }

 private:
  Chunk& slot(std::size_t seq) { return *window_[seq % window_.size()]; }

  // The models start few and grow in number as the reading outpaces them,
  // up to the plan's: a small county, or a reading slower than a few
  // models, does not pay for threads, states and memory it has no work for.
  static constexpr int kFirstModels = 2;
  void start_model() {
    models_.push_back(steps_.apart_model(*start_));
    ApartModel* model = models_.back().get();
    threads_.emplace_back([this, model] { model_all(*model); });
    started_models_.store(static_cast<int>(models_.size()));
  }
  // On this thread, between chunks: the models the reading asked for.
  void start_wanted_models() {
    while (started_models_.load() < wanted_models_.load()) {
      try {
        start_model();
      } catch (const std::system_error&) {
        // The machine gives no more threads: the run goes on with those it has.
        if (models_.size() > threads_.size() - 1) models_.pop_back();
        wanted_models_.store(started_models_.load());
        most_models_.store(started_models_.load());
      }
    }
  }
  // On the reading thread, chunk `seq` read: no model has come to it yet,
  // so another would have work.
  void want_model(std::size_t seq) {
    if (seq < next_to_model_.load() || wanted_models_.load() >= most_models_) return;
    if (wanted_models_.load() > started_models_.load()) return;  // asked for already
    wanted_models_.fetch_add(1);
    Chunk& t = slot(taking_.load());
    { std::lock_guard<std::mutex> lock(t.mutex); }
    t.changed.notify_all();
  }

  // Waits until `ready` holds of chunk `c` or the run stops; false if it stopped.
  template <class Ready>
  bool wait(Chunk& c, Ready ready) {
    std::unique_lock<std::mutex> lock(c.mutex);
    c.changed.wait(lock, [&] { return stopped_.load() || ready(); });
    return !stopped_.load();
  }
  // Chunk `c` is now in `state`.
  void publish(Chunk& c, Chunk::State state) { publish(c, state, c.seq); }
  void publish(Chunk& c, Chunk::State state, std::size_t seq) {
    {
      std::lock_guard<std::mutex> lock(c.mutex);
      c.state = state;
      c.seq = seq;
    }
    c.changed.notify_all();
  }
  // Something every waiting thread is to look at: the end of the reading, or of the run.
  void tell_all() {
    for (auto& c : window_) {
      { std::lock_guard<std::mutex> lock(c->mutex); }
      c->changed.notify_all();
    }
  }
  void stop() {
    stopped_.store(true);
    tell_all();
  }

  // The reading thread: the profiles one after the other, a chunk at a time.
  void read_all() {
    double read = 0.0;
    // The reading's messages so far, counted by kind: a profile's messages
    // do not word a warning the run's messages would only count.
    Diagnostics::KindCounts found;
    for (std::size_t seq = 0;; ++seq) {
      Chunk& c = slot(seq);
      if (!wait(c, [&] { return c.state == Chunk::State::Free; })) return;
      take_store(c);
      c.count = 0;
      c.last = false;
      c.read_failure = nullptr;
      for (std::size_t i = 0; i < c.profiles.size() && !c.last; ++i) {
        if (!c.profiles[i]) c.profiles[i] = std::make_unique<ApartProfile>();
        ApartProfile& p = *c.profiles[i];
        if (i + 1 < c.profiles.size() && c.profiles[i + 1]) claim_for_reading(*c.profiles[i + 1]);
        p.messages.clear();  // the files named are kept
        if (p.messages.files().empty()) {
          for (const std::string& f : files_) p.messages.name_file(f);
        }
        p.messages.count_beyond(found);
        steps_.report_reading_to(p.messages);
        bool more = false;
        try {
          more = steps_.read(p.survey, p.notes);
        } catch (...) {
          c.read_failure = std::current_exception();
        }
        p.messages.add_counts_to(found);
        if (!more) {
          c.last = true;
          std::swap(c.end_messages, p.messages);
          break;
        }
        p.NPROF = read;
        read += 1.0;
        ++c.count;
      }
      if (c.last) chunks_.store(seq + 1);
      publish(c, Chunk::State::Read, seq);
      want_model(seq);
      if (c.last) {
        tell_all();  // the modelling threads waiting for chunks beyond it
        return;
      }
    }
  }

  // A modelling thread: the next chunk not yet taken by another, whole.
  void model_all(ApartModel& model) {
    for (;;) {
      const std::size_t seq = next_to_model_++;
      Chunk& c = slot(seq);
      if (!wait(c, [&] { return seq >= chunks_.load() || (c.state == Chunk::State::Read && c.seq == seq); })) {
        return;
      }
      if (seq >= chunks_.load()) return;
      for (std::string& t : c.texts) t.clear();
      model.start_chunk();
      bool failed = false;  // the run on one thread stops there: the rest are not modelled
      for (int i = 0; i < c.count; ++i) {
        ApartProfile& p = *c.profiles[static_cast<std::size_t>(i)];
        if (failed) {
          p.failed = true;
          continue;
        }
        model.model(p, c.texts);
        failed = p.failed;
      }
      publish(c, Chunk::State::Modelled);
    }
  }

  // This thread: each chunk in its order, each of its profiles taken or
  // modelled again, until the survey ends or a profile cannot be read or
  // modelled (input_failure_). Throws what the writing throws.
  void take_all() {
    for (std::size_t seq = 0;; ++seq) {
      Chunk& c = slot(seq);
      if (!wait_to_take(c, seq)) return;
      if (!take_chunk(c)) return;
      if (c.last) {
        // The survey's end, or the profile that could not be read.
        diagnostics_.merge(c.end_messages);
        input_failure_ = c.read_failure;
        return;
      }
      give_back(c);
      publish(c, Chunk::State::Free);
    }
  }

  // Waits until chunk `seq` is modelled, starting the models asked for
  // meanwhile; false if the run stopped.
  bool wait_to_take(Chunk& c, std::size_t seq) {
    taking_.store(seq);
    for (;;) {
      bool modelled = false;
      {
        std::unique_lock<std::mutex> lock(c.mutex);
        c.changed.wait(lock, [&] {
          modelled = c.state == Chunk::State::Modelled && c.seq == seq;
          return stopped_.load() || modelled || started_models_.load() < wanted_models_.load();
        });
        if (stopped_.load()) return false;
      }
      start_wanted_models();
      if (modelled) return true;
    }
  }

  // The profiles and texts of a chunk taken, for the next chunk read. The
  // reading comes back to the memory it filled last, and makes only as
  // much as the chunks in flight at once hold, not a chunk's for each
  // place in the window: the profiles of a chunk are made as the reading
  // first comes to them.
  void give_back(Chunk& c) {
    std::lock_guard<std::mutex> lock(stores_mutex_);
    stores_.emplace_back();
    std::swap(stores_.back().profiles, c.profiles);
    std::swap(stores_.back().texts, c.texts);
  }
  // On the reading thread, before chunk `c` is read into.
  void take_store(Chunk& c) {
    {
      std::lock_guard<std::mutex> lock(stores_mutex_);
      if (!stores_.empty()) {
        std::swap(stores_.back().profiles, c.profiles);
        std::swap(stores_.back().texts, c.texts);
        stores_.pop_back();
      }
    }
    c.profiles.resize(chunk_profiles_);
  }

  // False where a profile of the chunk could not be modelled.
  bool take_chunk(Chunk& c) {
    // The records of the profiles taken since the last one modelled again
    // are written together.
    FixedFiles::Ends from{}, to{};
    for (int i = 0; i < c.count; ++i) {
      ApartProfile& p = *c.profiles[static_cast<std::size_t>(i)];
      diagnostics_.merge(p.messages);
      if (!p.failed && stands(p)) {
        take(p);
        to = p.ends;
        continue;
      }
      // Modelled again in the run's own state, where the run on one thread
      // models it, with its records as far as that goes.
      write_records(c.texts, from, to);
      from = to = p.ends;
      take_profile_read(p.survey, steps_.profile());
      const ModelledProfile m = steps_.model(p.notes);
      steps_.write(m.records);
      if (m.failure) {
        input_failure_ = m.failure;
        return false;
      }
    }
    write_records(c.texts, from, to);
    return true;
  }

  // Whether `p` stands on the run's state: its record reads what that
  // state holds.
  bool stands(const ApartProfile& p) {
    const RunState& s = steps_.state();
    const bool stands = stands_on(p.left, s.grid, s.carried, s.efact);
    if (!stands) ++modelled_again_;
    return stands;
  }

  // A profile that stands, taken as the run on one thread takes it: the
  // run's state and totals follow it, its results are looked at. Its
  // records are written by write_records().
  void take(ApartProfile& p) {
    RunState& s = steps_.state();
    pass_on(p.left, s.grid, s.carried, s.efact);
    s.A = p.A;
    s.totals.NPROF += 1.0;
    s.totals.TOTVOL += p.VOLE;
    add_block_sums(p.sums, s.totals);
    const ProfileRecords* behind = nullptr;
    if (p.behind) {
      if (!behind_) behind_ = std::make_unique<Behind>();
      p.behind->unpack(behind_->survey, behind_->grid, behind_->series);
      behind = &p.behind->records;
    }
    steps_.take_results(p, behind);
  }

  // The records of `texts` from `from` to `to`, file by file.
  void write_records(const FixedFiles::Texts& texts, const FixedFiles::Ends& from, const FixedFiles::Ends& to) {
    FixedFiles& out = steps_.files();
    for (std::size_t f = 0; f < FixedFiles::kFiles; ++f) {
      if (to[f] <= from[f]) continue;
      out[static_cast<FixedFiles::File>(f)].write_records(std::string_view(texts[f]).substr(from[f], to[f] - from[f]));
    }
  }

  ChunkSteps& steps_;
  Diagnostics& diagnostics_;
  const std::vector<std::string> files_;  // the files named before the threads start
  // The run's state before its first profile, where each chunk's model
  // starts; kept while the models are.
  const std::unique_ptr<const RunState> start_;
  // With extras: the profile they are given, unpacked from a chunk.
  struct Behind {
    SurveyedProfile survey;
    WorkingGrid grid;
    StormSeries series;
  };
  std::unique_ptr<Behind> behind_;
  long modelled_again_ = 0;  // on this thread
  std::vector<std::unique_ptr<Chunk>> window_;
  // What the chunks taken gave back: a chunk's profiles and texts.
  struct ChunkStore {
    std::vector<std::unique_ptr<ApartProfile>> profiles;
    FixedFiles::Texts texts;
  };
  std::mutex stores_mutex_;
  std::vector<ChunkStore> stores_;  // under stores_mutex_
  const std::size_t chunk_profiles_;
  // The models started and their threads, the reading's first; on this thread.
  std::vector<std::unique_ptr<ApartModel>> models_;
  std::vector<std::thread> threads_;
  std::atomic<int> most_models_{1};
  std::atomic<int> started_models_{0};
  std::atomic<int> wanted_models_{1};  // as the reading asked
  std::atomic<std::size_t> taking_{0};  // the chunk this thread waits for or takes

  std::atomic<bool> stopped_{false};
  std::atomic<std::size_t> chunks_{static_cast<std::size_t>(-1)};  // in the survey, once the reading has ended
  std::atomic<std::size_t> next_to_model_{0};
  std::exception_ptr input_failure_;  // on this thread
};

}  // namespace

// At least this many cores for a run in chunks: two of them read and take.
constexpr int kChunkedCores = 4;

bool runs_in_chunks(int cores, int chunk) { return chunk > 0 || cores >= kChunkedCores; }

ChunkPlan chunk_plan(int cores, int chunk, std::uintmax_t survey_bytes) {
  constexpr int kProfiles = 16;
  // A model's thread, its state and its first chunks in a cold cache cost
  // about the modelling of 30 profiles: with one for each 250 profiles or
  // so, that stays under a tenth of the model's time.
  constexpr std::uintmax_t kSurveyBytesAModel = 400 * 1024;
  ChunkPlan plan;
  plan.models = std::max(cores - 2, chunk > 0 ? 2 : 1);
  if (chunk == 0 && survey_bytes > 0) {
    const std::uintmax_t kept_at_work = std::max<std::uintmax_t>(survey_bytes / kSurveyBytesAModel, 2);
    if (kept_at_work < static_cast<std::uintmax_t>(plan.models)) plan.models = static_cast<int>(kept_at_work);
  }
  plan.profiles = chunk > 0 ? chunk : kProfiles;
  // One chunk being read, one being taken, and one for each model with
  // one to spare.
  plan.window = plan.models + 3;
  return plan;
}

std::uintmax_t survey_bytes(const std::string& path) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  return error ? 0 : bytes;
}

long run_chunked(ChunkSteps& steps, Diagnostics& diagnostics, const ChunkPlan& plan) {
  return ChunkedRun(steps, diagnostics, plan).run();
}

}  // namespace dune
