// The reading of one county's three input files, in the order a run reads
// them, with every check of what they hold: the one path by which a run and
// `--check` see a county. A run stops at the first error; a check reads on
// and reports every problem. Both give the same warnings in the same words.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/diagnostics.h"
#include "records/erosion_factors.h"
#include "records/parameters.h"
#include "records/record_file.h"
#include "records/survey.h"

namespace dune {

// What the reading does after an error.
enum class OnError {
  Stop,    // a run: the error ends it (Error is thrown)
  ReadOn,  // a check: the error is reported and the reading goes on where it can
};

// An error whose message is in the diagnostics already.
class Reported : public Error {
 public:
  Reported() : Error("reported") {}
};

// What the survey's reading noticed about the profile read last, for the
// warnings about its results.
struct ProfileNotes {
  std::string cause;  // the first survey warning of the profile, "" when none
};

class CountyInput {
 public:
  // Opens the three files of `dir` and reports every one that cannot be
  // opened (with OnError::Stop, then throws Reported).
  CountyInput(const std::string& dir, Diagnostics& diagnostics, OnError on_error);
  ~CountyInput();

  // The erosion-factor table; efact5.dat is closed after it.
  void read_erosion_factors(ErosionFactorTable& t);
  // COUNTY.100 in the three pieces a run reads it in.
  void read_titles(StormParameters& p);
  void read_coefficients(StormParameters& p);
  void read_tables(StormParameters& p);
  // The county-code line of COUNTY.IN.
  void read_county_code();
  // Whether it was read: the survey could be read from its start.
  bool county_code_read() const { return county_code_read_; }

  // Reads the next profile and looks it over; false when the survey is over.
  bool next_profile(SurveyedProfile& p);
  const ProfileNotes& notes() const { return notes_; }

  // Whether the model can be run on the profile read last: its records and
  // the tables of COUNTY.100 read without an error. Always true in a run,
  // which stops at an error.
  bool model_inputs_read() const { return tables_read_ && profile_read_; }

  // One step of the run that may fail on a profile (its grid beyond the
  // grid's capacity): with OnError::ReadOn the error is reported and false
  // returned.
  template <class Step>
  bool attempt(Step step) {
    if (on_error_ == OnError::Stop) {
      step();
      return true;
    }
    try {
      step();
      return true;
    } catch (const Error& e) {
      diagnostics_.error(e.what());
      return false;
    }
  }

  // Closes COUNTY.IN and COUNTY.100.
  void close();

  const std::string& survey_name() const;
  const std::string& parameters_name() const;

 private:
  struct Files;
  template <class Read>
  bool read_file(std::unique_ptr<RecordReader>& in, Read read);
  void look_over(const SurveyedProfile& p, RecordReader& in);
  void look_over_storm(const SurveyedProfile& p, std::int32_t IRNG);
  void count_past_its_lines(const SurveyedProfile& p, const RecordReader& in);
  void warn_profile(const SurveyedProfile& p, long line, const RepeatedKind& kind,
                    const std::string& text);
  bool survey_ends_at_blank_lines();
  void survey_ends_at(const std::string& why_not);

  Diagnostics& diagnostics_;
  OnError on_error_;
  std::unique_ptr<Files> files_;
  std::vector<std::string> problems_;  // bad fields of the current read, in ReadOn
  const StormParameters* tables_ = nullptr;  // once COUNTY.100 has been read whole
  bool tables_read_ = true;
  bool profile_read_ = true;
  bool county_code_read_ = false;
  long profiles_ = 0;
  std::map<std::string, long> first_lines_;  // line of each range name's first profile
  ProfileNotes notes_;
};

}  // namespace dune
