#include "driver/check.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "profile/conditioning.h"
#include "profile/grid.h"
#include "records/erosion_factors.h"
#include "records/parameters.h"
#include "records/record_file.h"
#include "records/survey.h"
#include "storm/placement.h"

namespace dune {
namespace {

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Whether a line reads as a coordinate line rather than a header line: its
// first distance and elevation are numbers.
bool looks_like_coordinates(std::string_view line) {
  if (line.size() < 15) return false;
  const std::string_view x = line.substr(0, 7), z = line.substr(8, 7);
  float v;
  return !blank(x) && !blank(z) && read_real(x, 1, v) == FieldStatus::Ok &&
         read_real(z, 2, v) == FieldStatus::Ok;
}

class CountyCheck {
 public:
  CountyCheck(const std::string& dir, const RunOptions& options)
      : dir_(dir), options_(options), s_(std::make_unique<State>()) {}

  CountyOutcome run() {
    CountyOutcome outcome;
    const std::unique_ptr<RecordReader> survey = open("COUNTY.IN");
    const std::unique_ptr<RecordReader> parameters = open("COUNTY.100");
    const std::unique_ptr<RecordReader> factors = open("efact5.dat");
    if (factors) check_file(*factors, [&] { read_erosion_factors(*factors, s_->factors); });
    if (parameters) {
      const int errors_before = errors_;
      tables_complete_ = check_file(*parameters, [&] {
        read_titles(*parameters, s_->par);
        read_coefficients(*parameters, s_->par);
        read_tables(*parameters, s_->par);
      });
      if (tables_complete_ && errors_ == errors_before) check_response(parameters->name());
    }
    if (survey) check_file(*survey, [&] { check_survey(*survey); });
    outcome.status = errors_ > 0 ? 1 : 0;
    outcome.profiles = profiles_;
    outcome.messages = messages_;
    return outcome;
  }

 private:
  struct State {
    ErosionFactorTable factors;
    StormParameters par;
    SurveyedProfile profile;
    WorkingGrid grid;
  };

  // The file, or nullptr when it cannot be opened (reported).
  std::unique_ptr<RecordReader> open(const char* file) {
    const std::string path = county_file(dir_, file);
    try {
      return std::make_unique<RecordReader>(RecordReader::open(path, path));
    } catch (const Error& e) {
      error(e.what());
      return nullptr;
    }
  }

  // Messages come out in the order of the lines: the bad fields collected so
  // far go first.
  void error(const std::string& message) {
    flush_problems();
    messages_ += "dune-erosion: " + message + "\n";
    ++errors_;
  }
  void warning(const std::string& file, long line, const std::string& text) {
    flush_problems();
    messages_ += "dune-erosion: " + at_line(file, line, "warning: " + text) + "\n";
  }
  void flush_problems() {
    for (const std::string& p : problems_) {
      messages_ += "dune-erosion: " + p + "\n";
      ++errors_;
    }
    problems_.clear();
  }

  // Reads a file with its bad fields collected; true when it was read to
  // its end, false when a missing line or a capacity stopped it.
  template <class Read>
  bool check_file(RecordReader& in, Read read) {
    in.collect_bad_fields(&problems_);
    try {
      read();
    } catch (const Error& e) {
      error(e.what());
      return false;
    }
    flush_problems();
    return true;
  }

  // K and DT against the placement a run would use; the warning stands on
  // the line of K.
  void check_response(const std::string& file) {
    constexpr long kLineOfK = 4;
    const std::optional<std::string> slow =
        slow_response_warning(s_->par.K, s_->par.DT, options_.placement);
    if (slow) warning(file, kLineOfK, *slow);
  }

  void check_survey(RecordReader& in) {
    SurveyReader reader(in);
    reader.read_county_code();
    SurveyedProfile& p = s_->profile;
    std::string why_not;
    for (;;) {
      // A first header line that cannot be read ends a run's survey: it is
      // reported as where the survey ends, not collected as a bad field.
      in.collect_bad_fields(nullptr);
      const bool more = reader.read_first_header(p, why_not);
      in.collect_bad_fields(&problems_);
      if (!more) break;
      if (blank(in.last_line())) {
        warning(in.name(), in.line_number(),
                "a blank line where a profile's first header line should stand: a run reads it as "
                "a profile without a name");
      }
      reader.read_rest(p);
      ++profiles_;
      check_profile(in, p);
    }
    if (!why_not.empty()) {
      flush_problems();
      messages_ += "dune-erosion: " + why_not + ": not a profile header; a run ends the survey here\n";
    }
  }

  void check_profile(RecordReader& in, const SurveyedProfile& p) {
    const std::string& file = in.name();
    const std::string name(without_trailing_blanks(p.header.RNG));
    const std::string profile = "profile \"" + name + "\": ";
    const int NPA = p.header.NPA;
    const long first_coordinates = p.first_line + 3;

    try {
      clear_grid(s_->grid);
      condition_profile(s_->grid, p, file);
    } catch (const Error& e) {
      error(e.what());
    }

    for (int I = 2; I <= NPA; ++I) {
      if (p.XIN(I) < p.XIN(I - 1)) {
        warning(file, first_coordinates + (I - 1) / 5,
                profile + "the distance decreases from " + shown(p.XIN(I - 1)) + " to " +
                    shown(p.XIN(I)) + " ft at point " + std::to_string(I));
        break;
      }
    }

    // The count against the points present: the rest of the last coordinate
    // line, and a further coordinate line after it.
    const int on_last_line = NPA > 0 ? (NPA - 1) % 5 + 1 : 0;
    const std::string_view last = in.last_line();
    if (on_last_line < 5 && last.size() > static_cast<std::size_t>(15 * on_last_line) &&
        !blank(last.substr(static_cast<std::size_t>(15 * on_last_line)))) {
      warning(file, in.line_number(),
              profile + "the line holds more points than the count of " + std::to_string(NPA) +
                  " says");
    }
    std::string_view next;
    if (in.peek_line(next) && looks_like_coordinates(next)) {
      warning(file, in.line_number() + 1,
              profile + "a coordinate line follows the " + std::to_string(NPA) +
                  " points of its count; a run reads it as the next profile's header");
    }

    const std::int32_t IRNG = rangec(p.header.RNG);
    if (tables_complete_) {
      const StormParameters& par = s_->par;
      bool grouped = false;
      for (int J = 1; J <= par.NHYD && !grouped; ++J) {
        grouped = par.ITAB(J) <= IRNG && IRNG < par.ITAB(J + 1);
      }
      if (!grouped) {
        warning(file, p.first_line,
                profile + "range number " + std::to_string(IRNG) +
                    " lies outside every range group: the profile gets no storm");
      }
      if (IRNG < 1 || IRNG > par.NSURGE) {
        warning(file, p.first_line,
                profile + "range number " + std::to_string(IRNG) +
                    " has no SURGE value: its peak storm tide is 0");
      }
    }
    const auto [seen, fresh] = first_lines_.try_emplace(name, p.first_line);
    if (!fresh) {
      warning(file, p.first_line,
              profile + "the range name also names the profile at line " +
                  std::to_string(seen->second));
    }
  }

  static std::string shown(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
  }

  std::string dir_;
  RunOptions options_;
  std::unique_ptr<State> s_;
  bool tables_complete_ = false;
  std::map<std::string, long> first_lines_;
  std::vector<std::string> problems_;  // bad fields not yet reported
  std::string messages_;
  int errors_ = 0;
  double profiles_ = 0.0;
};

}  // namespace

CountyOutcome check_county(const std::string& dir, const RunOptions& options) {
  return CountyCheck(dir, options).run();
}

}  // namespace dune
