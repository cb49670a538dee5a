#include "driver/county_input.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "driver/run_options.h"
#include "driver/run_record.h"
#include "records/text.h"

namespace dune {
namespace {

// Each kind of survey warning is shown for a few profiles, then counted.
const RepeatedKind kBlankPoints{"blank-points", "profiles counting more points than their lines hold"};
const RepeatedKind kExtraPoints{"extra-points", "profiles whose last line holds more points than their count"};
const RepeatedKind kFollowing{"points-beyond-count", "profiles followed by a coordinate line beyond their count"};
// In a check that reads on, a field that cannot be read is an error; the
// first few of a file are shown.
const RepeatedKind kBadField{"bad-field", "fields that cannot be read", 10};
const RepeatedKind kBlankHeader{"blank-header", "blank lines where a profile's first header line should stand"};

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Whether columns [from, from + width) of a line hold an integer.
bool integer_in(std::string_view line, std::size_t from, std::size_t width) {
  std::int32_t number = 0;
  return line.size() >= from + width && !blank(line.substr(from, width)) &&
         read_integer(line.substr(from, width), number) == FieldStatus::Ok;
}

// The shapes of a profile's two header lines, as a line out of place shows
// them: a word from column 1 (a coordinate line starts with blanks), with an
// integer in columns 17-18 on the first, the count in columns 25-27 on the
// second.
bool starts_with_a_word(std::string_view line) {
  return !line.empty() && std::isalpha(static_cast<unsigned char>(line[0]));
}
bool looks_like_first_header(std::string_view line) { return starts_with_a_word(line) && integer_in(line, 16, 2); }
bool looks_like_second_header(std::string_view line) { return starts_with_a_word(line) && integer_in(line, 24, 3); }
// Whether columns 1-8 hold a digit, as a range name does (its range number)
// and a county-code line's words need not.
bool names_a_range(std::string_view line) {
  const std::string_view name = line.substr(0, std::min<std::size_t>(line.size(), 8));
  return name.find_first_of("0123456789") != std::string_view::npos;
}

// Whether a line reads as a coordinate line rather than a header line: its
// first distance and elevation are numbers.
bool looks_like_coordinates(std::string_view line) {
  if (line.size() < 15) return false;
  const std::string_view x = line.substr(0, 7), z = line.substr(8, 7);
  float v;
  return !blank(x) && !blank(z) && read_real(x, 1, v) == FieldStatus::Ok &&
         read_real(z, 2, v) == FieldStatus::Ok;
}

std::string profiles_counted(long n) {
  return std::to_string(n) + (n == 1 ? " profile" : " profiles");
}

// " (there is county.in: ...)" when the folder holds the file under another
// case; "" otherwise.
std::string other_case_of(const std::string& dir, const char* file) {
  std::error_code ec;
  const std::filesystem::path folder = dir.empty() ? "." : dir;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == std::strlen(file) && strcasecmp(name.c_str(), file) == 0 && name != file) {
      return " (there is " + name + ": file names are case-sensitive)";
    }
  }
  return "";
}

// " (a link to TARGET, which does not exist)" for a link whose target is
// missing; "" otherwise.
std::string dangling_link(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return "";
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  return " (it is a link to " + one_line(target.string()) + ", which does not exist)";
}

// The folder itself: one message when it cannot hold a county.
// "; the file is not text: ..." after an error in a file that is not text.
std::string not_text_note(const RecordReader& in) {
  return "; the file is not text: " + in.not_text();
}

bool folder_usable(const std::string& dir, Diagnostics& d) {
  struct stat st;
  const std::string shown = dir.empty() ? "." : dir;
  if (stat(shown.c_str(), &st) != 0) {
    d.error(shown + (errno == ENOENT || errno == ENOTDIR ? std::string(": no such folder")
                                                         : ": cannot open: " + std::string(std::strerror(errno))));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    d.error(shown + ": is a file, not a folder: give the folder that holds COUNTY.IN, "
                    "COUNTY.100 and efact5.dat");
    return false;
  }
  return true;
}

}  // namespace

struct CountyInput::Files {
  std::string dir;
  std::string survey_name, parameters_name;
  std::unique_ptr<RecordReader> survey, parameters, factors;
  std::unique_ptr<SurveyReader> survey_reader;
};

CountyInput::CountyInput(const std::string& dir, Diagnostics& diagnostics, OnError on_error)
    : CountySource(diagnostics, on_error), files_(std::make_unique<Files>()) {
  // Messages name the files in the order they are read.
  for (const char* f : {"efact5.dat", "COUNTY.100", "COUNTY.IN"}) diagnostics_->name_file(county_file(dir, f));
  files_->dir = dir;
  files_->survey_name = county_file(dir, "COUNTY.IN");
  files_->parameters_name = county_file(dir, "COUNTY.100");
  bool opened = folder_usable(dir, *diagnostics_);
  const auto open = [&](std::unique_ptr<RecordReader>& reader, const char* file) {
    if (!opened) return;
    const std::string path = county_file(dir, file);
    try {
      reader = std::make_unique<RecordReader>(RecordReader::open(path, path));
      reader->report_to(diagnostics_);
    } catch (const Error& e) {
      std::error_code ec;
      const bool absent = !std::filesystem::exists(path, ec);
      diagnostics_->error(e.what() + (absent ? dangling_link(path) + other_case_of(dir, file) : std::string()));
    }
  };
  // The run's order of opening.
  open(files_->survey, "COUNTY.IN");
  open(files_->parameters, "COUNTY.100");
  open(files_->factors, "efact5.dat");
  if (!files_->survey || !files_->parameters || !files_->factors) {
    tables_read_ = false;
    if (on_error_ == OnError::Stop) throw Reported();
  }
  if (files_->survey) files_->survey_reader = std::make_unique<SurveyReader>(*files_->survey);
}

// A reading that stopped before its end (an error) digests no more: the
// rest of a file that is not text may be gigabytes, and the record of a
// failed run names only the inputs it read to their ends.
CountyInput::~CountyInput() = default;

void CountyInput::keep_digests(std::vector<InputDigest>* digests) {
  digests_ = digests;
  for (RecordReader* in : {files_->survey.get(), files_->parameters.get(), files_->factors.get()}) {
    if (in != nullptr) in->keep_digest();
  }
}

void CountyInput::done_with(std::unique_ptr<RecordReader>& in, const char* file) {
  if (in && digests_ != nullptr) {
    try {
      digests_->push_back(in->finish_digest(file));
    } catch (const Error&) {
      // A file that cannot be read to its end has no digest to record.
    }
  }
  in.reset();
}

std::vector<std::pair<std::string, std::string>> CountyInput::current_digests() const {
  std::vector<std::pair<std::string, std::string>> out;
  const std::pair<const char*, const RecordReader*> inputs[] = {
      {kInputFiles[0], files_->survey.get()},
      {kInputFiles[1], files_->parameters.get()},
      {kInputFiles[2], files_->factors.get()},
  };
  for (const auto& [file, reader] : inputs) {
    if (reader != nullptr) {
      try {
        out.emplace_back(file, reader->whole_file_sha256());
      } catch (const Error&) {
        // Its reading will say why it cannot be read.
      }
      continue;
    }
    if (digests_ == nullptr) continue;
    for (const InputDigest& d : *digests_) {
      if (d.file == file) out.emplace_back(file, d.sha256);
    }
  }
  return out;
}

const std::string* CountyInput::folder() const { return &files_->dir; }
const std::string& CountyInput::survey_name() const { return files_->survey_name; }
const std::string& CountyInput::parameters_name() const { return files_->parameters_name; }

// Reads with `read`; true when it met no error. With OnError::ReadOn a bad
// field is reported and reads as 0, and a missing line or a table beyond
// its capacity is reported and ends the reading of the file (what follows
// could not be read in step).
template <class Read>
bool CountyInput::read_file(std::unique_ptr<RecordReader>& in, Read read) {
  if (!in) return false;
  if (on_error_ == OnError::Stop) {
    try {
      read(*in);
    } catch (const Error& e) {
      // What the error found is likely not a record at all.
      if (in->not_text().empty()) throw;
      throw Error(e.what() + not_text_note(*in));
    }
    return true;
  }
  in->collect_bad_fields(&problems_);
  std::string stop;  // the missing line or capacity that ends the file's reading
  try {
    read(*in);
  } catch (const Error& e) {
    stop = e.what();
  }
  if (in) in->collect_bad_fields(nullptr);
  const bool clean = stop.empty() && problems_.empty();
  if (!in->not_text().empty() && !clean) (stop.empty() ? problems_.front() : stop) += not_text_note(*in);
  for (const std::string& p : problems_) diagnostics_->error(p, kBadField);
  problems_.clear();
  if (!stop.empty()) {
    diagnostics_->error(stop);
    in.reset();
  }
  return clean;
}

void CountyInput::read_erosion_factors(ErosionFactorTable& t) {
  tables_read_ &= read_file(files_->factors, [&](RecordReader& in) { dune::read_erosion_factors(in, t); });
  done_with(files_->factors, "efact5.dat");
}

void CountyInput::read_titles(StormParameters& p) {
  tables_read_ &= read_file(files_->parameters, [&](RecordReader& in) { dune::read_titles(in, p); });
}

void CountyInput::read_coefficients(StormParameters& p) {
  tables_read_ &= read_file(files_->parameters, [&](RecordReader& in) { dune::read_coefficients(in, p); });
}

void CountyInput::read_tables(StormParameters& p) {
  tables_read_ &= read_file(files_->parameters, [&](RecordReader& in) { dune::read_tables(in, p); });
  if (tables_read_) tables_ = &p;
}

void CountyInput::read_county_code() {
  county_code_read_ = read_file(files_->survey, [&](RecordReader& in) {
    files_->survey_reader->read_county_code();
    county_line_.assign(in.last_line());
    not_text_ = in.not_text();
  });
  if (!county_code_read_) files_->survey.reset();
}

bool CountyInput::survey_ends_at_blank_lines() {
  RecordReader& in = *files_->survey;
  std::string_view next;
  if (!in.peek_line(next)) {
    end_reason_ = "the file holds no line after it";
    return false;
  }
  if (!blank(next)) return false;
  if (in.only_blank_lines_left()) {
    end_reason_ = "only blank lines follow it";
    return true;
  }
  const long line = in.line_number() + 1;
  std::string text = "a blank line where a profile's first header line should stand: it is read as a "
                     "profile without a name";
  // Where a profile's first header line follows it, the blank line is one too many.
  long seen = 0;
  bool header_follows = false;
  in.lines_ahead_that([&](std::string_view l) {
    if (seen == 1) header_follows = looks_like_first_header(l);
    return seen++ < 1;
  });
  if (header_follows) text += ", and the lines after it as its headers, out of step: delete the blank line";
  diagnostics_->warning(in.name(), line, kBlankHeader, text);
  return false;
}

void CountyInput::survey_ends_at(const std::string& why_not) {
  RecordReader& in = *files_->survey;
  // why_not is "FILE:LINE: what": the warning words it on the same line.
  const std::string prefix = at_line(in.name(), in.line_number(), "");
  std::string text = why_not.compare(0, prefix.size(), prefix) == 0 ? why_not.substr(prefix.size()) : why_not;
  end_reason_ = "line " + std::to_string(in.line_number()) + " cannot be a profile's first header line: " + text;
  // Said by the error of a survey without a profile.
  if (profiles_ == 0) return;
  const std::string here(in.last_line());
  std::string_view next;
  const bool header_follows = in.peek_line(next) && looks_like_first_header(next);
  const long rest = in.non_blank_lines_left();
  text += ": not a profile header, so the survey ends here after " + profiles_counted(profiles_) +
          "; this line" +
          (rest == 0 ? " is" : " and the " + std::to_string(rest) + " after it that hold more than blanks are") +
          " not read";
  // What the line likely is, where the next one reads as a first header line.
  if (header_follows && looks_like_second_header(here)) {
    text += "; it reads as a profile's second header line and the next as a first: are the two "
            "header lines of the profile swapped? the line with the range name comes first";
  } else if (header_follows && starts_with_a_word(here) && !names_a_range(here)) {
    text += "; the next line reads as a profile's first header line: is this the county-code line "
            "of another county's survey joined on? each county is a folder of its own";
  }
  in.warn(in.line_number(), "survey-end", text);
}

std::string CountyInput::no_profile_message() const {
  std::string text = "the survey yields no profile: line 1 was taken as the county-code line; " +
                     (end_reason_.empty() ? std::string("no profile follows it") : end_reason_);
  if (not_text_.empty()) {
    // A survey whose county-code line was deleted: its first header line was taken for it.
  if (looks_like_first_header(county_line_)) {
    text += "; line 1 reads as a profile's first header line: is the county-code line missing? it "
            "comes first, before the first profile";
  }
  } else {
    text += "; the file is not text: " + not_text_;
  }
  return at_line(survey_name(), 1, text);
}

bool CountyInput::next_profile(SurveyedProfile& p) {
  if (read_next(p)) return true;
  // A survey that ended where it may end, not at an error.
  if (files_->survey) look_over_survey_end();
  return false;
}

bool CountyInput::read_next(SurveyedProfile& p) {
  if (!files_->survey) return false;
  if (survey_ends_at_blank_lines()) return false;
  RecordReader& in = *files_->survey;
  // A first header line that cannot be read ends the survey: it is not a
  // bad field of a profile.
  std::string why_not;
  if (!files_->survey_reader->read_first_header(p, why_not)) {
    if (!why_not.empty()) survey_ends_at(why_not);
    return false;
  }
  profile_read_ = read_file(files_->survey, [&](RecordReader& r) {
    try {
      files_->survey_reader->read_rest(p);
    } catch (const Error&) {
      count_past_its_lines(p, r);
      throw;
    }
    count_past_its_lines(p, r);
  });
  if (!files_->survey) return false;
  ++profiles_;
  notes_.cause.clear();
  // A profile with a field that could not be read is not looked over: its
  // error says what is wrong.
  if (profile_read_) look_over(p, in);
  return true;
}

// A coordinate line that could not be read but reads as a header line: the
// count of points is likely more than the profile's lines hold.
void CountyInput::count_past_its_lines(const SurveyedProfile& p, const RecordReader& in) {
  const std::string_view line = in.first_bad_text();
  float x;
  // A header begins with a range name: a letter among its first characters.
  const std::string_view name = line.substr(0, std::min<std::size_t>(line.size(), 8));
  const bool named = std::any_of(name.begin(), name.end(),
                                 [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  // A number beyond range ("1.0E+39") is a number, not a name.
  if (in.first_bad_line() < p.first_line + 3 || line.size() < 7 || !named ||
      read_real(line.substr(0, 7), 1, x) != FieldStatus::NotANumber) {
    return;
  }
  warn_profile(p, in.first_bad_line(), kFollowing,
               "this line reads as the next profile's header: the count of " +
                   std::to_string(p.header.NPA) + " points (line " + std::to_string(p.first_line + 1) +
                   ") is likely more than the profile's lines hold");
}

void CountyInput::look_over(const SurveyedProfile& p, RecordReader& in) {
  const int NPA = p.header.NPA;

  // The count against the points the last coordinate line holds: counted
  // points left blank, points beyond the count, and a coordinate line after it.
  const int on_last_line = NPA > 0 ? (NPA - 1) % 5 + 1 : 0;
  const std::string_view last = in.last_line();
  const auto point_text = [&](int k) {
    const std::size_t at = static_cast<std::size_t>(15 * k);
    return at < last.size() ? last.substr(at, 15) : std::string_view();
  };
  int blank_points = 0;
  while (blank_points < on_last_line && blank(point_text(on_last_line - 1 - blank_points))) ++blank_points;
  // A counted point whose distance is there but whose elevation is blank:
  // a file cut after the last distance.
  if (blank_points < on_last_line) {
    const int k = on_last_line - 1 - blank_points;
    const std::string_view point = point_text(k);
    if (!blank(point.substr(0, std::min<std::size_t>(7, point.size()))) &&
        (point.size() <= 8 || blank(point.substr(8)))) {
      const int I = NPA - blank_points;
      warn_profile(p, in.line_number(), kBlankPoints,
                   "point " + std::to_string(I) + " (" + elevation_columns(I) +
                       "): the elevation is blank and reads as 0.00 ft: is the file cut short? give the "
                       "point's elevation");
    }
  }
  if (blank_points > 0) {
    const int first_blank = NPA - blank_points + 1;
    warn_profile(p, in.line_number(), kBlankPoints,
                 "the count of " + std::to_string(NPA) + " points is more than the " +
                     std::to_string(NPA - blank_points) + " the lines hold: point " +
                     std::to_string(first_blank) + " is blank and reads as 0.0 ft at 0.00 ft");
  }
  // Among the points the lines hold: a blank point has been warned about.
  look_over_distances(p, NPA - blank_points);

  if (on_last_line < 5 && last.size() > static_cast<std::size_t>(15 * on_last_line) &&
      !blank(last.substr(static_cast<std::size_t>(15 * on_last_line)))) {
    warn_profile(p, in.line_number(), kExtraPoints,
                 "the line holds more points than the count of " + std::to_string(NPA) + " says");
  }
  // Coordinate lines after those of the count: said at the count.
  const long beyond = in.lines_ahead_that(looks_like_coordinates);
  if (beyond > 0) {
    const long own = NPA > 0 ? (NPA + 4) / 5 : 1;
    warn_profile(p, line_of_count(p), kFollowing,
                 "columns 25-27: the count of " + std::to_string(NPA) + " points takes " +
                     std::to_string(own) + (own == 1 ? " coordinate line" : " coordinate lines") + ", but " +
                     std::to_string(own + beyond) + " follow (lines " + std::to_string(line_of_count(p) + 2) +
                     "-" + std::to_string(in.line_number() + beyond) + "): line " +
                     std::to_string(in.line_number() + 1) +
                     " is read as the next profile's header; count every point the lines hold");
  }

  look_over_rest(p);
}

std::string CountyInput::elevation_columns(int I) const {
  const int first = 15 * ((I - 1) % 5) + 9;
  return "columns " + std::to_string(first) + "-" + std::to_string(first + 6);
}

std::string CountyInput::header_text_columns(int k) const {
  return "columns " + std::to_string(8 * k + 1) + "-" + std::to_string(8 * k + 8);
}

// Where the range's SURGE value stands in COUNTY.100: ten to a line from line 14.
std::string CountyInput::surge_place(std::int32_t IRNG) const {
  const int column = 7 * ((IRNG - 1) % 10);
  return at_line(parameters_name(), 14 + (IRNG - 1) / 10, "") + "columns " + std::to_string(column + 1) +
         "-" + std::to_string(column + 7);
}

void CountyInput::report_to(Diagnostics& diagnostics) {
  CountySource::report_to(diagnostics);
  if (files_->survey) files_->survey->report_to(&diagnostics);
}

void CountyInput::close() {
  done_with(files_->survey, "COUNTY.IN");
  done_with(files_->parameters, "COUNTY.100");
}

}  // namespace dune
