// Runs whose files fail them: an output that cannot be created, an input
// that cannot be read, a write that does not reach the disk. Each ends with
// one line naming the file and status 1, leaves its records in partial
// files with no part of a line, and creates none of the output files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/child_program.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_county.h"
#include "tests/unprivileged.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;

const char* const kInputs[] = {"COUNTY.IN", "COUNTY.100", "efact5.dat"};

std::string survey_of(int profiles) {
  std::string s = "ABC\n";
  for (int i = 1; i <= profiles; ++i) {
    s += profile_record("R-" + std::to_string(i), plain_beach(12.0 + i % 4, 5.0 * i));
  }
  return s;
}

// The output files of a run that went well, by name.
std::map<std::string, std::string> outputs_of_a_good_run(const std::string& survey) {
  ScratchCounty c;
  c.write_inputs(survey);
  EXPECT_EQ(c.run(), 0) << c.err();
  std::map<std::string, std::string> files;
  for (const char* f : kEightOutputs) files[f] = c.read(f);
  return files;
}

bool root() { return geteuid() == 0; }

// The files before the folder are created, and hold nothing but the t.out
// heading, written before fort.2 is created.
TEST(FailingFilesTest, OutputThatIsAFolder) {
  for (std::size_t i = 0; i < std::size(kEightOutputs); ++i) {
    const std::string blocked = kEightOutputs[i];
    ScratchCounty c;
    c.write_inputs(survey_of(2));
    fs::create_directory(c.name(blocked));
    ASSERT_EQ(c.run(), 1) << blocked;
    const std::string kept = i == 0   ? ""
                             : i == 1 ? "; this run's records are in " + c.name("COUNTY.dn1.partial")
                                      : c.partial_note();
    EXPECT_EQ(c.err(),
              "dune-erosion: " + c.name(blocked) + ": cannot create: Is a directory" + kept + "\n");
    for (std::size_t j = 0; j < std::size(kEightOutputs); ++j) {
      const std::string f = kEightOutputs[j];
      if (f == blocked) continue;
      EXPECT_FALSE(c.exists(f)) << blocked << ": " << f;
      EXPECT_EQ(c.exists(f + ".partial"), j < i) << blocked << ": " << f;
      if (j < i) {
        EXPECT_EQ(c.read(f + ".partial").empty(), !(blocked == "fort.2" && f == "t.out"))
            << blocked << ": " << f;
      }
    }
  }
}

TEST(FailingFilesTest, ReadOnlyFolder) {
  ScratchCounty c;
  c.write_inputs(survey_of(1));
  ASSERT_EQ(chmod(c.dir().c_str(), 0555), 0);
  const std::optional<std::string> run =
      as_unprivileged([&] { return std::to_string(c.run()) + " " + c.err(); });
  chmod(c.dir().c_str(), 0755);
  if (!run) GTEST_SKIP() << "root, and no unprivileged user to run as";
  EXPECT_EQ(*run,
            "1 dune-erosion: " + c.name("COUNTY.dn1") + ": cannot create: Permission denied\n");
}

TEST(FailingFilesTest, InputThatIsAFolderOrUnreadable) {
  struct Case {
    bool folder;  // a folder, else a file nobody may read
    const char* reason;
  };
  for (const Case k : {Case{true, "Is a directory"}, Case{false, "Permission denied"}}) {
    if (!k.folder && root()) continue;  // root reads any file
    for (const char* input : kInputs) {
      ScratchCounty c;
      c.write_inputs(survey_of(1));
      if (k.folder) {
        fs::remove(c.name(input));
        fs::create_directory(c.name(input));
      } else {
        ASSERT_EQ(chmod(c.name(input).c_str(), 0), 0);
      }
      ASSERT_EQ(c.run(), 1) << input;
      EXPECT_EQ(c.err(), "dune-erosion: " + c.name(input) + ": cannot open: " + k.reason + "\n");
      for (const std::string f : kEightOutputs) {
        EXPECT_FALSE(c.exists(f)) << input << ": " << f;
        EXPECT_FALSE(c.exists(f + ".partial")) << input << ": " << f;
      }
    }
  }
}

// The program under a file-size limit, as a batch system sets one: the
// write that goes beyond it is the usual error (EFBIG), with its one line
// and status 1, not a death by SIGXFSZ, and the partial files hold whole
// lines.
TEST(FailingFilesTest, ProgramUnderAFileSizeLimitExitsWithStatus1) {
  const std::string survey = survey_of(150);
  const std::map<std::string, std::string> good = outputs_of_a_good_run(survey);
  constexpr rlim_t kRoom = 70001;
  ASSERT_GT(good.at("COUNTY.dn1").size(), kRoom);
  ScratchCounty c;
  c.write_inputs(survey);
  ChildProgram program({.args = {c.dir()}, .file_size = kRoom});
  const int status = program.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(program.err(), "dune-erosion: " + c.name("COUNTY.dn1") + ": File too large" + c.partial_note() + "\n");
  for (const std::string f : kEightOutputs) {
    EXPECT_FALSE(c.exists(f)) << f;
    const std::string text = c.read(f + ".partial");
    EXPECT_EQ(good.at(f).compare(0, text.size(), text), 0) << f;
    if (!text.empty()) {
      EXPECT_EQ(text.back(), '\n') << f;
    }
  }
}

// The disk fills up in the middle of a long run, at a byte that is not the
// end of a line: the partial file that could not be written holds whole
// lines of what the file would have held, and every other partial file
// holds what its file would have held or a run of its whole lines.
TEST(FailingFilesTest, DiskFillsUpDuringTheRun) {
  const std::string survey = survey_of(150);
  const std::map<std::string, std::string> good = outputs_of_a_good_run(survey);
  ASSERT_GT(good.at("COUNTY.dn1").size(), 150000u);
  for (const rlim_t room : {rlim_t{70001}, rlim_t{100003}, rlim_t{150007}}) {
    ScratchCounty c;
    c.write_inputs(survey);
    int status;
    {
      FileSizeLimit limit(room);
      ASSERT_TRUE(limit.ok());
      status = c.run();
    }
    EXPECT_EQ(status, 1) << room;
    const std::vector<std::string> lines = lines_of(c.err());
    ASSERT_EQ(lines.size(), 1u) << c.err();
    EXPECT_NE(lines[0].find(": File too large"), std::string::npos) << lines[0];
    for (const std::string f : kEightOutputs) {
      EXPECT_FALSE(c.exists(f)) << room << ": " << f;
      const std::string text = c.read(f + ".partial");
      EXPECT_LE(text.size(), room) << f;
      EXPECT_EQ(good.at(f).compare(0, text.size(), text), 0) << room << ": " << f;
      if (!text.empty()) {
        EXPECT_EQ(text.back(), '\n') << room << ": " << f;
      }
    }
  }
}

}  // namespace
}  // namespace dune::testing
