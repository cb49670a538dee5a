#include "driver/batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <thread>

#include "driver/check.h"
#include "driver/county_run.h"
#include "driver/source_lines.h"
#include "driver/stop_signals.h"
#include "records/text.h"
#include "records/warning_names.h"
#include "driver/pipeline.h"
#include "results/flags.h"
#include "records/program.h"

namespace dune {
namespace {

// "2 overtopped, 10 cut through, ...": every flag it counts, in the table's order.
std::string flag_summary(const FlagCounts& f) {
  std::string s;
  for (std::size_t i = 0; i < kFlagCount; ++i) {
    if (kFlagKinds[i].counted.empty()) continue;
    if (!s.empty()) s += ", ";
    s += std::to_string(f.of[i]) + " " + std::string(kFlagKinds[i].counted);
  }
  return s;
}

// The last part of a folder's name: "tampa" for "data/tampa/", the working
// folder's own name for ".".
std::string folder_name(const std::string& dir) {
  std::filesystem::path p = std::filesystem::path(dir).lexically_normal();
  // A trailing slash survives normalising and leaves the filename empty; the parent of
  // "data/tampa/" is "data/tampa", whose filename is "tampa".
  if (p.filename().empty()) p = p.parent_path();
  if (p.filename().empty() || p.filename() == "." || p.filename() == "..") {
    // "." and ".." get a name only once resolved against the working folder. The error_code forms
    // report a failed lookup there instead of throwing.
    std::error_code ec;
    p = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
  }
  return p.filename().string();
}

// Each county's options: with --out and several folders, its own folder
// out/NAME. Empty when two folders would write to the same place.
std::vector<RunOptions> options_of(const std::vector<std::string>& dirs, const BatchOptions& options,
                                   std::string& clash) {
  std::vector<RunOptions> each(dirs.size(), options.run);
  if (options.out.empty()) return each;
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    if (dirs.size() == 1) {
      each[i].out = options.out;
      break;
    }
    const std::string name = folder_name(dirs[i]);
    each[i].out = (std::filesystem::path(options.out) / name).string();
    // emplace() leaves an existing entry alone, so after "a/tampa" a folder "b/tampa" finds the
    // index of the first, and the message can name both.
    const auto [at, fresh] = seen.emplace(name, i);
    if (!fresh) {
      clash = "--out: " + dirs[at->second] + " and " + dirs[i] + " would both write to " + each[i].out;
      return {};
    }
  }
  return each;
}

// For each folder, the one named before it in the call that writes to the
// same place (the same device and inode), if any: the two cannot run at
// once, and the later stops as a second run of a folder does.
std::vector<std::optional<std::size_t>> earlier_namings(const std::vector<std::string>& dirs,
                                                        const std::vector<RunOptions>& each) {
  std::vector<std::optional<std::size_t>> earlier(dirs.size());
  std::map<std::pair<dev_t, ino_t>, std::size_t> seen;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const std::string& folder = each[i].out.empty() ? dirs[i] : each[i].out;
    struct stat st;
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) continue;
    const auto [at, fresh] = seen.emplace(std::pair(st.st_dev, st.st_ino), i);
    if (!fresh) earlier[i] = at->second;
  }
  return earlier;
}

CountyOutcome held_by_this_call(const std::string& dir, const std::string& first) {
  CountyOutcome o;
  o.status = 1;
  o.messages = message_start() + one_line(dir) + ": another run holds this folder (this call's run of " +
               one_line(first) + ")\n";
  return o;
}

std::string warnings_counted(int n) { return std::to_string(n) + (n == 1 ? " warning" : " warnings"); }

// The line that says why --strict fails a county, "" when it does not:
// its count of warnings, and with --allow or --strict=NAME,... the kinds
// that fail it.
std::string strict_failure(const StrictRule& rule, const CountyOutcome& o) {
  if (!rule.on || o.status != 0 || o.warnings == 0) return "";
  if (rule.every_kind()) {
    int advice = 0;
    for (const auto& [name, n] : o.warnings_by_name) {
      if (advice_kind(name)) advice += n;
    }
    if (o.warnings == advice) return "";
    return warnings_counted(o.warnings - advice) + ", and --strict fails a county with warnings";
  }
  int failing = 0;
  std::string kinds;
  for (const auto& [name, n] : o.warnings_by_name) {
    if (!rule.fails(name)) continue;
    failing += n;
    kinds += (kinds.empty() ? "" : ", ") + name + " " + std::to_string(n);
  }
  if (failing == 0) return "";
  return warnings_counted(failing) + " that --strict does not allow (" + kinds +
         "), and --strict fails a county with them";
}

}  // namespace

bool StrictRule::fails(const std::string& name) const {
  const auto named = [&](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  // Advice on the model fails a county only where --strict=NAME names it.
  return on && (only.empty() ? !advice_kind(name) : named(only)) && !named(allowed);
}

int run_counties(const std::vector<std::string>& dirs, const BatchOptions& options,
                 std::ostream& out, std::ostream& err) {
  std::string clash;
  std::vector<RunOptions> each = options_of(dirs, options, clash);
  if (!clash.empty()) {
    err << message_start() << one_line(clash) << "\n";
    return 1;
  }
  const std::vector<std::optional<std::size_t>> earlier = earlier_namings(dirs, each);
  std::vector<CountyOutcome> outcomes(dirs.size());
  std::atomic<std::size_t> next{0};
  const std::size_t threads =
      std::min<std::size_t>(dirs.size(), static_cast<std::size_t>(std::max(options.jobs, 1)));
  // Each county its writing thread too when the jobs leave a core for it.
  const std::size_t jobs = static_cast<std::size_t>(std::max(options.jobs, 1));
  // And the cores its share of the jobs gives it, of those the process may run on.
  const std::size_t cores = std::min<std::size_t>(jobs, std::max(cores_allowed(), 1u)) / std::max<std::size_t>(threads, 1);
  for (RunOptions& run : each) {
    run.pipelined = jobs >= 2 * threads;
    run.cores = static_cast<int>(std::max<std::size_t>(cores, 1));
  }
  const auto worker = [&] {
    for (std::size_t i = next++; i < dirs.size(); i = next++) {
      // A check writes nothing: the same folder checked twice is only said twice.
      if (earlier[i] && !options.check) {
        outcomes[i] = held_by_this_call(dirs[i], dirs[*earlier[i]]);
        continue;
      }
      outcomes[i] = options.check ? check_county(dirs[i], each[i]) : run_county(dirs[i], each[i]);
    }
  };
  if (threads <= 1) {
    worker();
  } else {
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
  }

  int status = 0;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const CountyOutcome& o = outcomes[i];
    err << (options.messages == MessageForm::Caret ? with_source_lines(o.messages) : o.messages);
    // With --strict a warning fails the folder; its files are written all the same.
    const std::string strict = strict_failure(options.strict, o);
    if (!strict.empty()) err << message_start() << one_line(dirs[i]) << ": " << strict << "\n";
    if (o.status != 0 || !strict.empty()) status = std::max(status, 1);
    // What a check read, so that a value in a wrong unit shows at a glance.
    if (options.check && !o.parameters.empty()) {
      out << one_line(dirs[i]) << ": COUNTY.100 as read:\n";
      for (const std::string& line : o.parameters) out << "  " << line << "\n";
    }
    if (o.stop_signal != 0) status = stopped_status(o.stop_signal);
    if (options.summary) {
      if (options.check) {
        out << one_line(dirs[i]) << ": " << static_cast<long long>(o.profiles) << " profiles, "
            << (o.status == 0 ? "no errors" : "errors") << ", " << warnings_counted(o.warnings) << "\n";
      } else if (o.status == 0) {
        char volume[64];
        std::snprintf(volume, sizeof volume, "%.2f", o.total_volume);
        // The report's total adds volumes per foot of profiles that stand
        // for stretches of shore of their own: a sum, and named so.
        out << one_line(dirs[i]) << ": " << static_cast<long long>(o.profiles)
            << " profiles, sum of the profiles' volumes " << volume << " cubic yards per foot; profiles " << flag_summary(o.flags) << "; "
            << warnings_counted(o.warnings) << "\n";
      } else {
        out << one_line(dirs[i]) << ": failed\n";
      }
    }
  }
  return status;
}

}  // namespace dune
