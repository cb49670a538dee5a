// A county's folder that no planted link, second run, kill or signal can
// corrupt: each case with its message, its status and the files it leaves.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/batch.h"
#include "driver/check.h"
#include "driver/run_folder.h"
#include "tests/child_program.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const char kEquidistant[] = "EPSG:4087";

std::string survey_of(int profiles) {
  std::string s = "ABC\n";
  for (int i = 1; i <= profiles; ++i) {
    s += profile_record("R-" + std::to_string(i), plain_beach(12.0 + i % 4, 5.0 * i));
  }
  return s;
}

// Every file under `dir` with its text ("->" and its target for a link).
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    if (e.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      files[name] = slurp(e.path());
    }
  }
  return files;
}

std::set<std::string> names_ending(const std::map<std::string, std::string>& files, const std::string& end) {
  std::set<std::string> names;
  for (const auto& [name, text] : files) {
    if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) {
      names.insert(name);
    }
  }
  return names;
}

// A long county: its profiles the few of survey_of() over and over.
std::string long_survey(int profiles) {
  std::string s = "ABC\n";
  for (int i = 1; i <= profiles; ++i) {
    const int k = 1 + i % 150;
    s += profile_record("R-" + std::to_string(k), plain_beach(12.0 + k % 4, 5.0 * k));
  }
  return s;
}

int status_of(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 1000 + WTERMSIG(wait_status);
}

// A link planted where the run writes a file, pointing out of the folder:
// the file the link points to is never written, and the run puts a file of
// its own in the link's place. Before, the run followed the link, wrote its
// records over the target and renamed the link into place; a run that
// failed cut the target to nothing.
TEST(FolderSafetyTest, PlantedLinkIsNeverWrittenThrough) {
  RunOptions extras{.csv = true, .plot = true};
  extras.map = MapOptions{true, kEquidistant, true};
  struct Case {
    std::string file;  // as named from the folder the run writes to
    bool out = false;  // written with --out
  };
  std::vector<Case> cases;
  for (const char* f : kEightOutputs) cases.push_back({f});
  for (const char* f : {"profiles.csv", "contours.csv", "run-record.json", "map.geojson", "plots/index.html",
                        "plots/001-R-1.svg"}) {
    cases.push_back({f});
  }
  cases.push_back({"t.out", true});
  for (const Case& k : cases) {
    for (const char* planted_at : {".partial", ""}) {
      for (const bool fails : {false, true}) {
        const std::string where = k.file + planted_at;
        SCOPED_TRACE(where + (k.out ? " with --out" : "") + (fails ? ", a run that fails" : ""));
        ScratchCounty c;
        c.write_inputs(survey_of(2));
        RunOptions options = extras;
        const fs::path written = k.out ? fs::path(c.dir()) / "out" : fs::path(c.dir());
        if (k.out) options.out = written.string();
        const fs::path outside = fs::path(c.dir()).parent_path() / ("precious_" + std::to_string(getpid()));
        std::ofstream(outside) << "precious\n";
        fs::create_directories((written / where).parent_path());
        fs::create_symlink(outside, written / where);
        if (fails) c.write("efact5.dat", "   1\n");
        EXPECT_EQ(run_county(c.dir(), options).status, fails ? 1 : 0);
        EXPECT_EQ(slurp(outside), "precious\n");
        const std::map<std::string, std::string> left = contents(written);
        if (!fails) {
          EXPECT_FALSE(fs::is_symlink(written / k.file));
          EXPECT_NE(left.at(k.file), "");
          EXPECT_EQ(names_ending(left, ".partial"), std::set<std::string>{});
        } else if (*planted_at == '\0') {
          EXPECT_EQ(left.at(k.file), "-> " + outside.string());  // the earlier "result", as it was
        }
        fs::remove(outside);
      }
    }
  }
}

// What a run writes besides its files, or the plots' folder, planted as a
// link (or the lock file as a hard link to a file outside, or a FIFO):
// refused with one line naming it, nothing written through it.
TEST(FolderSafetyTest, LinkInPlaceOfTheLockTheJournalOrThePlotsFolderIsRefused) {
  struct Case {
    const char* planted;
    std::string message;  // after "dune-erosion: DIR/"; "" for a run that completes
    bool partials;        // the run had created its partial files
    bool plot = true;     // a run with --plot
    // A symbolic link to a folder outside, a hard link to a file there, or a FIFO.
    enum class Kind { Symbolic, Hard, Fifo } kind = Kind::Symbolic;
  };
  const Case cases[] = {
      {"dune-erosion.lock",
       "dune-erosion.lock: cannot lock: a link stands in its place (not followed); no run of this folder goes "
       "on while it is there: remove it",
       false},
      {"dune-erosion.journal", "dune-erosion.journal: cannot open: a link stands in its place (not followed)",
       false},
      {"dune-erosion.lock",
       "dune-erosion.lock: cannot lock: a hard link to another file stands in its place (not written); no run "
       "of this folder goes on while it is there: remove it",
       false, true, Case::Kind::Hard},
      {"dune-erosion.lock",
       "dune-erosion.lock: cannot lock: not a regular file; no run of this folder goes on while it is there: "
       "remove it",
       false, true, Case::Kind::Fifo},
      {"plots", "plots: cannot create: a link stands in its place (not followed)", true},
      // A run without plots takes away no stale plot of the folder the link
      // points to, nor a partial one.
      {"plots", "", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.planted) + (k.plot ? " with --plot" : ""));
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    const fs::path outside = fs::path(c.dir()).parent_path() / ("elsewhere_" + std::to_string(getpid()));
    fs::create_directories(outside);
    for (const char* f : {"001-R-1.svg.partial", "009-R-9.svg"}) std::ofstream(outside / f) << "precious\n";
    if (k.kind == Case::Kind::Hard) {
      std::ofstream(outside / "precious") << "precious\n";
      fs::create_hard_link(outside / "precious", c.name(k.planted));
    }
    if (k.kind == Case::Kind::Fifo) {
      ASSERT_EQ(mkfifo(c.name(k.planted).c_str(), 0644), 0);
    }
    const std::map<std::string, std::string> there = contents(outside);
    if (k.kind == Case::Kind::Symbolic) fs::create_symlink(outside, c.name(k.planted));
    EXPECT_EQ(c.run(RunOptions{.plot = k.plot}), k.message.empty() ? 0 : 1);
    EXPECT_EQ(c.err(), k.message.empty() ? ""
                                         : "dune-erosion: " + c.name(k.message) + (k.partials ? c.partial_note() : "") + "\n");
    EXPECT_EQ(contents(outside), there);
    EXPECT_EQ(names_ending(contents(c.dir()), ".partial").empty(), !k.partials);
    fs::remove_all(outside);
  }
}

// What an earlier run left and a run reads, its record, planted as a link
// to a device or as a FIFO: not followed, not waited on; the run warns as
// it does where there is no record.
TEST(FolderSafetyTest, PlantedRunRecordIsNotRead) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    ASSERT_EQ(c.run(RunOptions{.csv = true}), 0);
    fs::remove(c.name("run-record.json"));
    if (fifo) {
      ASSERT_EQ(mkfifo(c.name("run-record.json").c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", c.name("run-record.json"));
    }
    EXPECT_EQ(c.run(), 0);
    EXPECT_EQ(c.err(), "dune-erosion: " + c.name("profiles.csv") + ": warning: made by an earlier run, and no " +
                           c.name("run-record.json") +
                           " says from which inputs; rerun with --csv to bring it up to date [stale-extras]\n"
                           "dune-erosion: " + c.name("contours.csv") + ": warning: made by an earlier run, and no " +
                           c.name("run-record.json") +
                           " says from which inputs; rerun with --csv to bring it up to date [stale-extras]\n");
  }
}

// A second run of a folder that a run holds, in this process or another,
// a run or a check: one line naming the folder and the holder, status 1,
// nothing written. Once the first run has ended, the folder runs as ever.
TEST(FolderSafetyTest, SecondRunOfAFolderStopsAtOnce) {
  ScratchCounty c;
  c.write_inputs(survey_of(2));
  const std::string held = "dune-erosion: " + c.dir() + ": another run holds this folder (process " +
                           std::to_string(getpid()) + ")\n";
  {
    const FolderLock first = FolderLock::for_run(c.dir());
    const std::map<std::string, std::string> before = contents(c.dir());
    EXPECT_EQ(before.at("dune-erosion.lock"), std::to_string(getpid()) + "\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{c.dir()}, {"--check", c.dir()},
                                                 {"--csv", "--jobs", "1", c.dir()}}) {
      SCOPED_TRACE(args.front());
      ChildProgram second({.args = args});
      EXPECT_EQ(status_of(second.wait()), 1);
      EXPECT_EQ(second.err(), held);
      EXPECT_EQ(contents(c.dir()), before);
    }
    EXPECT_EQ(run_county(c.dir()).messages, held);
    EXPECT_EQ(check_county(c.dir(), {}).messages, held);
    EXPECT_EQ(contents(c.dir()), before);
  }
  EXPECT_EQ(c.run(), 0) << c.err();
  EXPECT_FALSE(c.exists("dune-erosion.lock"));
}

// With --out, the folders a run made for it are taken away again when it
// fails before it writes a file there (a missing input, a folder another run
// holds), down to the part of the name that was there; a run that failed
// after it wrote keeps its partial files there, and a folder that was there
// stays.
TEST(FolderSafetyTest, OutFolderMadeByARunThatFailsBeforeWritingGoesAgain) {
  struct Case {
    const char* what;
    std::string out;          // from the scratch folder
    const char* there;        // a part of it there before, or ""
    const char* left;         // the outermost part that the run leaves, or ""
    bool partials;            // the run wrote its partial files there
  };
  const Case cases[] = {
      {"efact5.dat missing", "made/deeper", "", "", false},
      {"efact5.dat missing, the outer folder there", "there/made/", "there", "there", false},
      {"efact5.dat missing, the whole folder there", "there", "there", "there", false},
      {"a surge value that is no number", "made/deeper", "", "made/deeper", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    if (k.partials) {
      std::string parameters = parameter_file();
      parameters[parameters.find("   10.0") + 4] = 'x';
      c.write("COUNTY.100", parameters);
    } else {
      fs::remove(fs::path(c.dir()) / "efact5.dat");
    }
    const fs::path scratch = fs::path(c.dir()).parent_path() / ("out_" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / k.there);
    RunOptions options;
    options.out = (scratch / k.out).string();
    EXPECT_EQ(run_county(c.dir(), options).status, 1);
    EXPECT_EQ(fs::exists(scratch / "made"), k.partials);
    if (*k.left != '\0') {
      const std::map<std::string, std::string> left = contents(scratch / k.left);
      EXPECT_EQ(names_ending(left, ".partial").size(), k.partials ? 8u : 0u);
      EXPECT_EQ(left.size(), k.partials ? 8u : 0u);
    }
    fs::remove_all(scratch);
  }
}

// Two programs started on one folder at once, as a script started twice:
// one runs, the other stops at once saying so; the files are those of
// the run that ran, never a mix.
TEST(FolderSafetyTest, TwoProgramsOnOneFolder) {
  ScratchCounty plain("_plain"), raised("_raised"), c;
  for (ScratchCounty* k : {&plain, &raised, &c}) k->write_inputs(survey_of(300));
  ASSERT_EQ(plain.run(), 0);
  RunOptions offset;
  offset.scenario.storm_tide_offset = 0.5;
  ASSERT_EQ(raised.run(offset), 0);
  ChildProgram a({.args = {c.dir()}});
  ChildProgram b({.args = {"--storm-tide-offset", "0.5", c.dir()}});
  const int status_a = status_of(a.wait()), status_b = status_of(b.wait());
  const std::map<std::string, std::string> left = contents(c.dir());
  EXPECT_EQ(names_ending(left, ".partial"), std::set<std::string>{});
  // Both ran, one after the other, or one stopped at once; either way the
  // files are all of one run.
  const auto all_of = [&](const ScratchCounty& ran) {
    for (const char* f : kEightOutputs) {
      if (left.at(f) != ran.read(f)) return false;
    }
    return true;
  };
  if (status_a == 0 && status_b == 0) {
    EXPECT_TRUE(all_of(plain) || all_of(raised));
  } else {
    EXPECT_EQ(std::min(status_a, status_b), 0);
    EXPECT_EQ(std::max(status_a, status_b), 1);
    EXPECT_TRUE(all_of(status_a == 0 ? plain : raised));
    const std::string& err = status_a == 0 ? b.err() : a.err();
    // The process id is there unless the second looked in the moment the
    // first had created the lock file and not yet written it.
    EXPECT_EQ(err.rfind("dune-erosion: " + c.dir() + ": another run holds this folder", 0), 0u) << err;
  }
}

// The same folder named twice in one call: the first naming runs, the
// second stops, whatever the number of jobs; checked twice, it is checked
// twice.
TEST(FolderSafetyTest, FolderNamedTwiceInOneCall) {
  for (const int jobs : {1, 2}) {
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    std::ostringstream out, err;
    BatchOptions options;
    options.jobs = jobs;
    const std::string again = c.dir() + "/.";
    EXPECT_EQ(run_counties({c.dir(), again}, options, out, err), 1);
    EXPECT_EQ(err.str(), "dune-erosion: " + again + ": another run holds this folder (this call's run of " +
                             c.dir() + ")\n");
    EXPECT_TRUE(c.exists("COUNTY.dn1"));
    options.check = true;
    EXPECT_EQ(run_counties({c.dir(), again}, options, out, err), 0) << err.str();
  }
}

// A run killed at each step of the replacement of the earlier results
// (killed_at_rename, a fault preloaded into the program): the folder then
// holds some files of each run and the journal; the next check finishes the
// replacement, says so before anything else, and the files are those of the
// killed run, all of them; the run after that says nothing of it.
TEST(FolderSafetyTest, KillAtEachRenameThenTheNextRunFinishesTheReplacement) {
  const std::string survey = survey_of(3);
  ScratchCounty raised("_raised");
  raised.write_inputs(survey);
  RunOptions offset;
  offset.scenario.storm_tide_offset = 0.5;
  ASSERT_EQ(raised.run(offset), 0);
  const std::size_t renames = std::size(kEightOutputs);
  for (std::size_t step = 1; step <= renames + 1; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    ScratchCounty c;
    c.write_inputs(survey);
    ASSERT_EQ(c.run(), 0);
    ChildProgram killed({.args = {"--storm-tide-offset", "0.5", c.dir()},
                         .env = killed_at_rename(step)});
    EXPECT_EQ(status_of(killed.wait()), 1000 + SIGKILL);
    EXPECT_TRUE(c.exists("dune-erosion.journal"));
    EXPECT_EQ(names_ending(contents(c.dir()), ".partial").size(), renames + 1 - step);

    const CountyOutcome checked = check_county(c.dir(), offset);
    EXPECT_EQ(checked.status, 0);
    // Before anything else: the check's own warnings come after.
    EXPECT_EQ(checked.messages.rfind("dune-erosion: " + c.name("dune-erosion.journal") +
                                    ": warning: a run was stopped while it put its files in place; its "
                                    "results are now in place (" +
                                    std::to_string(renames + 1 - step) + " of its " + std::to_string(renames) +
                                    " files were left to rename) [finished-replacement]\n", 0), 0u)
        << checked.messages;
    const std::map<std::string, std::string> left = contents(c.dir());
    for (const char* f : kEightOutputs) EXPECT_EQ(left.at(f), raised.read(f)) << f;
    EXPECT_EQ(left.size(), 3 + renames);  // the inputs and the eight: no journal, lock or partial file
    EXPECT_EQ(c.run(offset), 0);
    // Nothing but the note of a legacy scenario: no journal left to finish.
    EXPECT_EQ(c.err().rfind("dune-erosion: --storm-tide-offset=0.5: warning: under the legacy placement", 0), 0u)
        << c.err();
    EXPECT_EQ(std::count(c.err().begin(), c.err().end(), '\n'), 1) << c.err();
  }
}

// What happens to the files of a folder, in order, as another process
// watching it sees it: "+NAME" made, "-NAME" removed, "wNAME" closed after
// writing.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_DELETE | IN_CLOSE_WRITE);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch() { close(fd_); }

  // What happened since the watch began.
  std::vector<std::string> events() const {
    std::vector<std::string> seen;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        const char what = (e->mask & IN_CREATE) ? '+' : (e->mask & IN_DELETE) ? '-' : 'w';
        if (e->len > 0) seen.push_back(what + std::string(e->name));
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return seen;
  }

 private:
  int fd_;
};

// A run in chunks whose writing fails (a file-size limit) runs again on one
// thread, from the start, without letting go of the folder: the lock file
// is removed only once the run has made and written its last file, no
// second run could take the folder in between, and the run leaves the files
// and messages --jobs 1 leaves, the warning of its claim (a journal left by
// a run killed among its renames) said once.
TEST(FolderSafetyTest, AChunkedRunThatFailsWritingKeepsTheFolderForItsRunOnOneThread) {
  const std::string lock = kLockFile;
  const std::string journal_warning = "[finished-replacement]";
  struct Left {
    int status = 0;
    std::string err;
    std::map<std::string, std::string> files;
    std::vector<std::string> events;
  };
  for (const bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "a journal to finish" : "no journal");
    ScratchCounty c;
    const std::string survey = long_survey(200);
    const auto run_with = [&](int chunk) {
      fs::remove_all(c.dir());
      fs::create_directory(c.dir());
      c.write_inputs(survey);
      if (journal) {
        ChildProgram killed({.args = {c.dir()}, .env = killed_at_rename(3)});
        EXPECT_EQ(status_of(killed.wait()), 1000 + SIGKILL);
        EXPECT_TRUE(c.exists(kJournalFile));
      }
      const FolderWatch watch(c.dir());
      Left left;
      {
        const FileSizeLimit limit(30001);
        EXPECT_TRUE(limit.ok());
        left.status = c.run(RunOptions{.chunk = chunk});
      }
      left.err = c.err();
      left.files = contents(c.dir());
      left.events = watch.events();
      return left;
    };
    const Left alone = run_with(0);
    const Left chunked = run_with(2);
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.err.find(c.name("COUNTY.dn1") + ": File too large"), std::string::npos) << alone.err;
    EXPECT_EQ(chunked.status, alone.status);
    EXPECT_EQ(chunked.err, alone.err);
    EXPECT_EQ(chunked.files, alone.files);
    std::size_t warned = 0;
    for (std::size_t at = 0; (at = chunked.err.find(journal_warning, at)) != std::string::npos; ++at) ++warned;
    EXPECT_EQ(warned, journal ? 1u : 0u) << chunked.err;

    const std::vector<std::string>& e = chunked.events;
    // The report made twice: the run in chunks failed, the run on one thread followed.
    EXPECT_EQ(std::count(e.begin(), e.end(), "+COUNTY.dn1.partial"), 2);
    EXPECT_LE(std::count(e.begin(), e.end(), "+" + lock), 1);
    const auto let_go = std::find(e.begin(), e.end(), "-" + lock);
    EXPECT_TRUE(std::none_of(let_go, e.end(), [](const std::string& event) {
      return event[0] != '-' && event.find(".partial") != std::string::npos;
    })) << "a partial file made or written after the lock was let go";
  }
}

// The plots folder of a run killed among its renames, replaced by a link
// to a folder elsewhere before the next run: the next run renames nothing
// through the link, names it, and leaves the files there as they were.
TEST(FolderSafetyTest, RenamesNeverGoThroughALinkInPlaceOfThePlotsFolder) {
  ScratchCounty c;
  c.write_inputs(survey_of(2));
  ChildProgram killed({.args = {"--plot", c.dir()}, .env = killed_at_rename(1)});
  ASSERT_EQ(status_of(killed.wait()), 1000 + SIGKILL);
  const fs::path elsewhere = fs::path(c.dir()).parent_path() / ("elsewhere_" + std::to_string(getpid()));
  fs::remove_all(elsewhere);
  fs::rename(c.name("plots"), elsewhere);
  fs::create_directory_symlink(elsewhere, c.name("plots"));
  const std::map<std::string, std::string> there = contents(elsewhere);
  ASSERT_EQ(names_ending(there, ".partial").size(), 3u);
  EXPECT_EQ(c.run(RunOptions{.plot = true}), 1);
  EXPECT_EQ(c.err(), "dune-erosion: " + c.name("plots/001-R-1.svg") +
                         ": cannot replace: a link stands in its place (not followed)\n");
  EXPECT_EQ(contents(elsewhere), there);
  fs::remove_all(elsewhere);
}

// A journal that is not whole (the run stopped as it wrote it, before its
// first rename) is dropped with the stale partial files; one that is not
// this program's, or names a file outside the folder, is refused, named,
// and left as it is with every file.
TEST(FolderSafetyTest, JournalCutShortOrNotOurs) {
  const std::string heading =
      "dune-erosion: the files of a run put in place, each NAME.partial renamed to NAME\n";
  const std::string not_ours =
      "not a journal of this program's; it is left as it is, and no run of this folder goes on while it "
      "is there: look at it, then move or remove it";
  struct Case {
    const char* what;
    std::string journal;
    std::string message;  // "" when the run goes on
  };
  const Case cases[] = {
      {"cut short", heading + "COUNTY.dn1\nSURV", ""},
      {"a file outside the folder", heading + "COUNTY.dn1\n../../COUNTY.dn1\nend\n",
       "dune-erosion.journal:3: " + not_ours},
      {"another program's", "COUNTY.dn1\nend\n",
       "dune-erosion.journal:1: " + not_ours},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    c.write("COUNTY.dn1.partial", "stale\n");
    c.write("dune-erosion.journal", k.journal);
    const std::map<std::string, std::string> before = contents(c.dir());
    EXPECT_EQ(c.run(), k.message.empty() ? 0 : 1);
    if (k.message.empty()) {
      EXPECT_EQ(c.err(), "");
      EXPECT_FALSE(c.exists("dune-erosion.journal"));
      EXPECT_NE(c.read("COUNTY.dn1"), "stale\n");
    } else {
      EXPECT_EQ(c.err(), "dune-erosion: " + c.name(k.message) + "\n");
      EXPECT_EQ(contents(c.dir()), before);
    }
  }
}

// Ctrl-C, kill -TERM and a closed terminal in the middle of a run, on one
// thread or more: the run stops at a record boundary (every
// partial file ends with a whole line and is the start of what a whole run
// writes), the earlier results are untouched, one line says so, and the
// status is 128 and the signal's number. A folder of the call not yet
// begun is not run, and says so.
TEST(FolderSafetyTest, SignalStopsTheRunAtARecordBoundary) {
  const std::string survey = long_survey(10000);
  ScratchCounty whole("_whole");
  whole.write_inputs(survey);
  ASSERT_EQ(whole.run(), 0) << whole.err();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // One thread; the reading and writing threads of a pipelined run; a
    // run in chunks on six cores.
    for (const char* jobs : {"1", "3", "6"}) {
      SCOPED_TRACE("signal " + std::to_string(signal) + ", --jobs " + jobs);
      ScratchCounty c, later("_later");
      c.write_inputs(survey_of(2));
      later.write_inputs(survey_of(2));
      ASSERT_EQ(c.run(), 0);
      const std::map<std::string, std::string> earlier = contents(c.dir());
      c.write("COUNTY.IN", survey);
      // With one job the later folder waits for the first.
      std::vector<std::string> args{"--jobs", jobs, c.dir()};
      if (jobs == std::string("1")) args.push_back(later.dir());
      ChildProgram run({.args = args});
      // Well into the run: its report has had records written.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      std::error_code ec;
      while (fs::file_size(c.name("COUNTY.dn1.partial"), ec) == 0 || ec) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the run wrote no records";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      kill(run.pid(), signal);
      EXPECT_EQ(status_of(run.wait()), 128 + signal);
      // Beside the warnings about the profiles read so far (the county's
      // range names repeat).
      EXPECT_EQ(without_warnings(run.err()), "dune-erosion: " + c.dir() +
                               ": interrupted; the earlier results are kept; this run's records are in " +
                               c.name("COUNTY.dn1.partial") + " and the other .partial files\n" +
                               (args.size() == 4 ? "dune-erosion: " + later.dir() + ": interrupted\n" : ""));
      EXPECT_EQ(contents(later.dir()).size(), 3u);
      const std::map<std::string, std::string> left = contents(c.dir());
      for (const char* f : kEightOutputs) {
        EXPECT_EQ(left.at(f), earlier.at(f)) << f;
        const std::string& partial = left.at(std::string(f) + ".partial");
        if (!partial.empty()) {
          EXPECT_EQ(partial.back(), '\n') << f;
        }
        EXPECT_LT(partial.size(), whole.read(f).size()) << f;
        EXPECT_EQ(whole.read(f).compare(0, partial.size(), partial), 0) << f;
      }
      EXPECT_FALSE(c.exists("dune-erosion.lock"));
    }
  }
}

}  // namespace
}  // namespace dune::testing
