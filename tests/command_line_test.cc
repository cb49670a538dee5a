// The program as a user calls it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

// Starts the built program through a shell, as a user would, and holds its exit status, its
// messages and the files it leaves to fixed expectations. run() joins the command line, drains the
// pipe and then collects the status, so a test sees one Result per call. Tests that need input
// write it into a ScratchCounty of their own and pass its folder through quoted(), so no test
// depends on files another one left. The expected statuses fall into three groups: 0 for success,
// 1 for a run that failed, 2 for a command line that was refused. Much of the text is compared
// whole, so a reworded message must be changed here too.
struct Result {
  // The exit code, or -1 when the shell that popen started did not end by exiting, for example
  // when a signal killed it.
  int status;
  std::string out;  // standard output and standard error together
};

// Single quotes make the shell take spaces, `$` and the like in a path literally. The path must
// hold no single quote of its own, since that would end the quoting early.
std::string quoted(const std::string& path) {
  std::string q(1, '\'');
  q.append(path);
  q.push_back('\'');
  return q;
}

// Runs the program with standard error (and standard output, unless
// `stdout_to` names where it goes instead) read back.
Result run(const std::string& arguments, const std::string& cwd = ".",
           const std::string& stdout_to = "") {
  // `arguments` goes in unquoted on purpose: the shell splits "--jobs 0" into two words, and a
  // test can append redirections or a second command. With `&&`, a `cd` that fails gives a nonzero
  // status without the program being started.
  std::string command =
      "cd '" + cwd + "' && '" + std::string(DUNE_EROSION_BINARY) + "' " + arguments + " 2>&1";
  // Redirections take effect from left to right, so standard error is joined to the pipe first and
  // standard output alone then moves to the file. In the other order both would go to the file and
  // `out` would be empty.
  if (!stdout_to.empty()) command += " >" + stdout_to;
  std::FILE* p = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  // Reads to the end of the output before pclose, since a program still writing could otherwise
  // block on a full pipe or be ended by a closed one. Appending by length keeps short reads and
  // zero bytes intact.
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  // pclose waits for the shell and returns a wait status, not an exit code, which is why the
  // macros below have to unpack it.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLineTest, HelpVersionAndUsageErrors) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match at index 0 alone, so this is a "starts with" test that does
  // not search the rest of the text. The same idiom is used further down.
  EXPECT_EQ(help.out.rfind("usage: dune-erosion [options] [DIR...]\n", 0), 0u);
  for (const char* option : {"--jobs", "--summary", "--check", "--placement", "--csv", "--plot",
                             "--exaggeration", "--map", "--crs", "--monuments-from-header"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Result version = run("--version");
  EXPECT_EQ(version.status, 0);
  // Compared whole, so a stray warning on standard error would fail this too.
  EXPECT_EQ(version.out, std::string("dune-erosion ") + DUNE_EROSION_VERSION + "\n");

  // Covers an unknown option, missing and empty values, numbers out of range, a trailing comma,
  // one number too many and infinity. Both spellings occur, "--name value" and "--name=value".
  for (const char* bad : {"--frobnicate", "--jobs 0", "--jobs x", "--jobs",
                          "--placement=fast", "--placement=", "--placement", "--exaggeration",
                          "--exaggeration=0", "--exaggeration=-5", "--exaggeration=10,",
                          "--exaggeration=x", "--exaggeration=10,5,2", "--exaggeration=inf"}) {
    const Result r = run(bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out.rfind("dune-erosion: ", 0), 0u) << bad;
  }
}

TEST(CommandLineTest, AMistakeIsOneLineWithTheNearestOptionAndWhereToLook) {
  struct Case {
    const char* arguments;
    const char* line;  // after "dune-erosion: "
  };
  // No case names a folder, so the program has to refuse the options before it looks for a county;
  // a county that could not be opened would give status 1 and another message. A suggestion is
  // expected for a near miss such as --plto, and none for --frobnicate, which resembles no option.
  const Case cases[] = {
      {"--plto", "unknown option '--plto'; did you mean --plot?"},
      {"--sumary x", "unknown option '--sumary'; did you mean --summary?"},
      {"--strict=yes", "--strict: 'yes' is no kind of warning (the kinds: doc/warnings.md)"},
      {"--frobnicate", "unknown option '--frobnicate'"},
      {"--jobs", "--jobs needs a value"},
      {"--map", "--map needs --crs: the coordinate system of the monuments' eastings and "
                "northings (an EPSG code or a PROJ string)"},
      {"--crs 26758", "--crs is for the map: give --map with it"},
      {"--map --monuments-from-header", "--map needs --crs: the coordinate system of the "
                                        "monuments' eastings and northings (an EPSG code or a "
                                        "PROJ string)"},
      {"--map --crs 4326", "--crs '4326': a geographic system (degrees); the monuments need a "
                           "projected one of eastings and northings"},
      {"--map --crs EPSG:99999", "--crs 'EPSG:99999': not a coordinate reference system PROJ knows"},
      // Each option's own message for a value it does not take.
      {"--jobs 0", "--jobs needs a whole number of 1 or more, found '0'"},
      {"--chunk x", "--chunk needs a whole number of 1 or more, found 'x'"},
      {"--placement=fast", "--placement is legacy or conserving, found 'fast'"},
      {"--storm-tide-offset abc", "--storm-tide-offset needs a number of feet, found 'abc'"},
      {"--set K", "--set needs NAME=VALUE (K=0.5), found 'K'"},
      {"--set Q=1", "--set: a setting is one of A, K, XMD, EFACT, IAFIT, HBW, DT, found 'Q'"},
      {"--set K=x", "--set: K needs a number, found 'x'"},
      {"--set IAFIT=1.5", "--set: IAFIT needs a whole number, found '1.5'"},
      {"--exaggeration 0", "--exaggeration needs one or two numbers above 0 (Z or Z,W), found '0'"},
      {"--out=", "--out needs a folder"},
      {"--csv=1", "--csv takes no value, found '--csv=1'"},
      {"--strict=", "--strict= needs one or more kinds of warning"},
      {"--allow units", "--allow is for --strict: give --strict with it"},
      {"--allow nosuch --strict", "--allow: 'nosuch' is no kind of warning (the kinds: doc/warnings.md)"},
  };
  for (const Case& k : cases) {
    const Result r = run(k.arguments);
    EXPECT_EQ(r.status, 2) << k.arguments;
    // Equality over the whole output proves that the mistake is reported once, followed by the
    // pointer to the help and nothing else.
    EXPECT_EQ(r.out, std::string("dune-erosion: ") + k.line + "\nTry 'dune-erosion --help'.\n");
  }
}

TEST(CommandLineTest, AFolderThatCannotHoldACountyIsNamedForWhatItIs) {
  ScratchCounty c;
  // Written in lower case for the last check below, which relies on a file system that tells
  // county.in from COUNTY.IN; on one that folds case the file would open.
  c.write("county.in", "ABC\n");
  c.write("COUNTY.100", parameter_file());
  c.write("efact5.dat", factor_file());
  const Result missing = run(quoted(c.name("nowhere")));
  // Status 1, not 2: the command line is well formed and it is the folder that fails.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "dune-erosion: " + c.name("nowhere") + ": no such folder\n");
  const Result file = run(quoted(c.name("COUNTY.100")));
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.out, "dune-erosion: " + c.name("COUNTY.100") +
                          ": is a file, not a folder: give the folder that holds COUNTY.IN, "
                          "COUNTY.100 and efact5.dat\n");
  const Result other_case = run(quoted(c.dir()));
  EXPECT_EQ(other_case.status, 1);
  EXPECT_EQ(other_case.out, "dune-erosion: " + c.name("COUNTY.IN") +
                                ": cannot open: No such file or directory (there is county.in: "
                                "file names are case-sensitive)\n");
}

// --strict: a county with warnings fails, its files written all the same;
// --summary counts the warnings.
TEST(CommandLineTest, StrictFailsOnAWarningAndSummaryCountsThem) {
  ScratchCounty c;
  // "R3" has two characters, so nothing is left from the third one on and its range number is 0,
  // while "R-3" gives 3. The line number 8 in the warning below depends on how many lines the
  // first record takes, so a change to plain_beach can move it.
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()) + profile_record("R3", plain_beach()));
  const std::string warning = "dune-erosion: " + c.name("COUNTY.IN") +
                              ":8: warning: profile \"R3\": the range name gives range number 0: "
                              "the number is read from the third character on, at most three "
                              "digits (\"R-17\" is range 17) [range-name]\n";
  // The `;` ends the program's command, so its warnings are discarded and the shell's echo reports
  // the status as text. "status 0\n" is 9 characters, hence the substr below.
  const Result plain = run(quoted(c.dir()) + " 2>/dev/null; echo status $?");
  EXPECT_EQ(plain.out.substr(plain.out.size() - 9), "status 0\n");
  const Result strict = run("--strict " + quoted(c.dir()));
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.out.rfind(warning, 0), 0u) << strict.out;
  // The three are one each of range-name, no-group and no-surge, all caused by the profile "R3".
  EXPECT_TRUE(strict.out.ends_with("dune-erosion: " + c.dir() +
                                   ": 3 warnings, and --strict fails a county with warnings\n"))
      << strict.out;
  EXPECT_NE(c.read("COUNTY.dn1").find("TOTALS FOR ALL PROFILES"), std::string::npos);
  const Result summary = run("--summary " + quoted(c.dir()) + " 2>/dev/null");
  // The count does not depend on --strict: the same three warnings are counted in a run without
  // it.
  EXPECT_TRUE(summary.out.ends_with(" without a storm, 0 with a NaN or negative volume; 3 warnings\n"))
      << summary.out;
}

// --allow NAME and --strict=NAME,... choose the kinds of warning that fail
// a county; the county above warns of range-name, no-group and no-surge.
TEST(CommandLineTest, StrictFailsOnTheKindsNotAllowed) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()) + profile_record("R3", plain_beach()));
  struct Case {
    const char* options;
    int status;
    const char* last_line;  // after "dune-erosion: DIR: ", "" when --strict does not fail
  };
  // The county has one warning of each of its three kinds. Allowing two of them leaves "no-surge
  // 1". Naming no-group and units leaves "no-group 1", because no units warning occurs. In the
  // last case --allow takes away the one kind that --strict named, so nothing is left to fail on.
  const Case cases[] = {
      {"--strict --allow range-name --allow no-group", 1,
       "1 warning that --strict does not allow (no-surge 1), and --strict fails a county with them"},
      {"--strict --allow range-name --allow no-group --allow no-surge", 0, ""},
      {"--strict=no-group,units", 1,
       "1 warning that --strict does not allow (no-group 1), and --strict fails a county with them"},
      {"--strict=units", 0, ""},
      {"--strict=no-group --allow no-group", 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    const Result r = run(std::string(k.options) + " " + quoted(c.dir()));
    EXPECT_EQ(r.status, k.status);
    const std::string last = lines_of(r.out).back();
    if (*k.last_line) {
      EXPECT_EQ(last, "dune-erosion: " + c.dir() + ": " + k.last_line);
    } else {
      // A warning that does not fail the county is still printed, and the no-surge one comes last,
      // so it ends the output when no closing --strict line follows.
      EXPECT_NE(last.find("[no-surge]"), std::string::npos) << last;
    }
  }
}

TEST(CommandLineTest, WarningKindsAreCheckedOnTheCommandLine) {
  // The first case gives --allow ahead of --strict, so the pair is accepted in either order and
  // the complaint is about the misspelt kind. In the second, one good name does not excuse the bad
  // one beside it.
  const std::pair<const char*, const char*> cases[] = {
      {"--allow survey-limt --strict", "--allow: 'survey-limt' is no kind of warning; did you mean "
                                       "survey-limit? (the kinds: doc/warnings.md)"},
      {"--strict=units,metres", "--strict: 'metres' is no kind of warning (the kinds: doc/warnings.md)"},
      {"--strict=", "--strict= needs one or more kinds of warning"},
      {"--allow units", "--allow is for --strict: give --strict with it"},
  };
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(options);
    const Result r = run(options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "dune-erosion: " + std::string(message) + "\nTry 'dune-erosion --help'.\n");
  }
}

// --check ends with every value of COUNTY.100 as read, with its unit, so
// that a value in another unit shows at a glance.
TEST(CommandLineTest, CheckPrintsTheParametersAsRead) {
  ScratchCounty c;
  c.write_example_inputs();
  const Result r = run("--check " + quoted(c.dir()));
  EXPECT_EQ(r.status, 0);
  // After the check's advice on the placement, on standard error.
  const std::size_t at = r.out.find(c.dir() + ": COUNTY.100 as read:");
  // Must stop the test here: substr with npos as its start would throw.
  ASSERT_NE(at, std::string::npos) << r.out;
  // Taken to the end of the output, so nothing may follow the parameters. The storm lengths are
  // ordinates times DT: 40 ordinates at 1.0 h make 40.0 h, and 30 make 30.0 h. The SURGE limits
  // leave out the 7 zeros, which would otherwise make the lowest value 0.
  EXPECT_EQ(r.out.substr(at),
            c.dir() + ": COUNTY.100 as read:\n"
            "  A = 0.12 ft^(1/3), the Dean parameter (line 3), not used: A is fitted to each profile\n"
            "  K = 0.1 per hour, the rate of response (line 4)\n"
            "  XMD = 0.08, the beach-face slope, rise over run (line 5)\n"
            "  EFACT = 1.5, the erosion factor of the report's heading (line 6)\n"
            "  IAFIT = 1: A fitted to each profile (line 7)\n"
            "  HBW = 8.0 ft, the breaking wave height (line 8)\n"
            "  DT = 1.0 h, the storm step (line 9)\n"
            "  range group 1: range numbers 1 to 44, hydrograph 1 of 40 ordinates, a storm of 40.0 h, "
            "peak ordinate 9.84 (line 25)\n"
            "  range group 2: range numbers 45 to 199, hydrograph 2 of 30 ordinates, a storm of 30.0 h, "
            "peak ordinate 10.08 (line 66)\n"
            "  SURGE: 110 peak storm tides, 10.2 to 13.3 ft above mean sea level, 7 of them 0 (ranges "
            "without a storm) (line 14 on)\n");
  // A plain run prints nothing.
  EXPECT_EQ(run(quoted(c.dir())).out, "");
}

// --diagnostics=caret shows the input line under a message and a caret line
// under its columns; plain (the default off a terminal) the message alone.
TEST(CommandLineTest, CaretDiagnosticsShowTheLineAndTheColumns) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()) + profile_record("R3", plain_beach()),
                 parameter_file(), "   3\n       5.0    150.00\n      10.0      2.00\n       0.0      1.00\n");
  const std::string message = "dune-erosion: " + c.name("efact5.dat") +
                              ":2: warning: columns 11-20: the factor 150.0 multiplies the erosion of the "
                              "5.0 ft contour 150.0 times, where factors in use are 1 to 2: typed as a "
                              "percentage? write 1.50 for 150.0 % [units]\n";
  const Result caret = run("--diagnostics=caret " + quoted(c.dir()));
  EXPECT_EQ(caret.status, 0);
  // Both lines open with a five-character margin, so ten blanks and ten carets after it fall under
  // columns 11 to 20.
  EXPECT_EQ(caret.out.rfind(message +
                                " 2 |        5.0    150.00\n"
                                "   |           ^^^^^^^^^^\n",
                            0),
            0u)
      << caret.out;
  const Result plain = run(quoted(c.dir()));
  // The next message has to follow at once, which shows that no input line was printed in between.
  EXPECT_EQ(plain.out.rfind(message + "dune-erosion: ", 0), 0u) << plain.out;
  // Standard output and standard error are a pipe here, not a terminal, so leaving the option out
  // must give the same bytes as asking for plain.
  EXPECT_EQ(run("--diagnostics=plain " + quoted(c.dir())).out, plain.out);
  const Result wrong = run("--diagnostics=fancy");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "dune-erosion: --diagnostics is plain or caret, found 'fancy'\nTry 'dune-erosion --help'.\n");
  EXPECT_EQ(run("-V").out, run("--version").out);
}

// A link whose target is missing is named as such, not as a file of
// another case.
TEST(CommandLineTest, ADanglingLinkIsNamedAsALinkToAMissingTarget) {
  ScratchCounty c;
  c.write_example_inputs();
  // The file has to go first, since create_symlink fails on a name that already exists.
  std::filesystem::remove(c.name("COUNTY.100"));
  std::filesystem::create_symlink("/nonexistent/COUNTY.100", c.name("COUNTY.100"));
  const Result r = run(quoted(c.dir()));
  EXPECT_EQ(r.status, 1);
  // Opening a dangling link fails with the same system error as a missing file, so the words in
  // parentheses are what tells the two apart.
  EXPECT_EQ(r.out, "dune-erosion: " + c.name("COUNTY.100") +
                       ": cannot open: No such file or directory (it is a link to /nonexistent/COUNTY.100, "
                       "which does not exist)\n");
}

TEST(CommandLineTest, RunsInTheCurrentFolderOrTheOneNamedQuietly) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()));
  const Result here = run("", c.dir());
  EXPECT_EQ(here.status, 0);
  EXPECT_EQ(here.out, "");
  EXPECT_TRUE(c.exists("COUNTY.dn1"));
  // Removed so that the check at the end proves the second run wrote the report, rather than
  // finding the one left by the first.
  std::filesystem::remove(c.name("COUNTY.dn1"));
  const Result named = run(quoted(c.dir()));
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, "");
  EXPECT_TRUE(c.exists("COUNTY.dn1"));
}

// --exaggeration sets the panels' exaggeration of every plot of the run.
TEST(CommandLineTest, ExaggerationOfThePlots) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()) +
                 profile_record("R-4", plain_beach(18, 30)));
  // One number sets the zone of change and leaves the whole profile at its default of 5; a second
  // number after the comma sets the whole profile as well. The first case pins both defaults, 10
  // and 5.
  const struct {
    const char* option;
    const char* zone;
    const char* whole;
  } cases[] = {
      {"", "10\u00d7", "5\u00d7"},
      {"--exaggeration 20", "20\u00d7", "5\u00d7"},
      {"--exaggeration=12.5,4", "12.5\u00d7", "4\u00d7"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.option);
    ASSERT_EQ(run(std::string("--plot ") + k.option + " " + quoted(c.dir())).status, 0);
    // The two profiles have different shapes, yet both plots must state the same factors.
    for (const char* plot : {"plots/001-R-3.svg", "plots/002-R-4.svg"}) {
      const std::string svg = c.read(plot);
      EXPECT_NE(svg.find(std::string("Zone of change \u2014 vertical exaggeration ") + k.zone),
                std::string::npos);
      EXPECT_NE(svg.find(std::string("Whole profile \u2014 vertical exaggeration ") + k.whole),
                std::string::npos);
    }
  }
}

// --placement=legacy is the default, file for file; a conserving run says
// so in the headings of the report and of fort.2 and nowhere else.
TEST(CommandLineTest, OnlyAConservingPlacementIsNamedInTheFiles) {
  namespace fs = std::filesystem;
  const fs::path& example = kExampleCounty;
  ScratchCounty c;
  // Gives each run a folder with its own copy of the inputs, so that outputs can be compared side
  // by side. `options` is joined directly to the quoted folder and so must be empty or end in a
  // space. The returned reader captures `dir` by value because it is called after this local has
  // gone.
  const auto run_in = [&](const std::string& folder, const std::string& options) {
    const fs::path dir = fs::path(c.dir()) / folder;
    fs::create_directory(dir);
    for (const char* f : {"COUNTY.IN", "COUNTY.100", "efact5.dat"}) fs::copy_file(example / f, dir / f);
    EXPECT_EQ(run(options + quoted(dir.string())).status, 0) << options;
    return [dir](const char* file) { return slurp(dir / file); };
  };
  const auto plain = run_in("plain", "");
  const auto legacy = run_in("legacy", "--placement=legacy ");
  const auto conserving = run_in("conserving", "--placement conserving ");
  for (const char* f : kEightOutputs) {
    EXPECT_EQ(legacy(f), plain(f)) << f;
  }
  const std::vector<std::string> report = lines_of(legacy("COUNTY.dn1"));
  const std::vector<std::string> marked = lines_of(conserving("COUNTY.dn1"));
  // The checks below index up to marked[11], which needs at least 12 lines.
  ASSERT_GT(report.size(), 11u);
  ASSERT_GT(marked.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(marked.begin(), marked.begin() + 10),
            std::vector<std::string>(report.begin(), report.begin() + 10));
  EXPECT_EQ(marked[10], "       -CONSERVING EQUILIBRIUM PLACEMENT (--placement=conserving)");
  EXPECT_EQ(marked[11], report[10]);
  const std::vector<std::string> fort2 = lines_of(conserving("fort.2"));
  ASSERT_GT(fort2.size(), 2u);
  EXPECT_EQ(fort2[0], lines_of(legacy("fort.2"))[0]);
  EXPECT_EQ(fort2[1], " placement: conserving");
  EXPECT_EQ(conserving("SURVEY.DAT"), legacy("SURVEY.DAT"));
  // Guards against an option that changes the headings and not the computation: the eroded
  // profiles must differ while the survey stays the same.
  EXPECT_NE(conserving("ERODED.DAT"), legacy("ERODED.DAT"));
}

TEST(CommandLineTest, OutputThatCannotBeWrittenIsAFailure) {
  ScratchCounty c;
  c.write_inputs("ABC\n" + profile_record("R-3", plain_beach()));
  // Writing to /dev/full fails with "no space left", and buffered output may not show that until
  // it is flushed. The message still reaches `out` because run() redirects standard output alone.
  // --help covers the case that needs no county.
  for (const std::string& args : {std::string("--help"), "--summary " + quoted(c.dir())}) {
    const Result r = run(args, ".", "/dev/full");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.out, "dune-erosion: standard output: cannot write\n") << args;
  }
}

TEST(CommandLineTest, FailureIsOneLineAndStatus1) {
  ScratchCounty c;
  // The other two inputs are present, so COUNTY.IN is the one file that can be missed.
  c.write("COUNTY.100", parameter_file());
  c.write("efact5.dat", factor_file());
  const Result r = run(quoted(c.dir()));
  EXPECT_EQ(r.status, 1);
  // No hint in parentheses, since no file of another case and no link is there to point to, and no
  // "Try 'dune-erosion --help'" line, which goes with status 2.
  EXPECT_EQ(r.out, "dune-erosion: " + c.name("COUNTY.IN") + ": cannot open: No such file or directory\n");
}

}  // namespace
}  // namespace dune::testing
