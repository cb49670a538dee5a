// Where a run takes its county from: the three files of a folder
// (CountyInput) or a county held in memory (CountyFromMemory). Either hands
// the run the tables and the profiles in the run's order, and each looks
// every profile over with the same checks, so that both give the same
// warnings in the same words. A run stops at the first error; a check
// reads on and reports every problem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/range_names.h"
#include "records/diagnostics.h"
#include "records/erosion_factors.h"
#include "records/error.h"
#include "records/input_digest.h"
#include "records/parameters.h"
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

// What the reading noticed about the profile read last, for the warnings
// about its results.
struct ProfileNotes {
  std::string cause;  // the first survey warning of the profile, "" when none
};

class CountySource {
 public:
  CountySource(Diagnostics& diagnostics, OnError on_error)
      : diagnostics_(&diagnostics), on_error_(on_error) {}
  virtual ~CountySource() = default;

  // The erosion-factor table.
  virtual void read_erosion_factors(ErosionFactorTable& t) = 0;
  // The storm parameters in the three pieces a run takes them in: the
  // titles, the coefficients up to HBW, and DT with the tables.
  virtual void read_titles(StormParameters& p) = 0;
  virtual void read_coefficients(StormParameters& p) = 0;
  virtual void read_tables(StormParameters& p) = 0;
  // The start of the survey (the county-code line of a file).
  virtual void read_county_code() = 0;
  // Whether it was read: the survey could be read from its start.
  bool county_code_read() const { return county_code_read_; }

  // Takes the next profile and looks it over; false when the survey is over.
  virtual bool next_profile(SurveyedProfile& p) = 0;
  const ProfileNotes& notes() const { return notes_; }

  // Whether the model can be run on the profile taken last: its records and
  // the tables read without an error. Always true in a run, which stops at
  // an error.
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
      diagnostics_->error(e.what());
      return false;
    }
  }

  // A survey that yields no profile: an error (in a run, thrown), with the
  // likely reason.
  void no_profile() {
    attempt([&] { throw Error(no_profile_message()); });
  }

  // How many profiles the survey holds, where that is known before they
  // are read (a county in memory); 0 otherwise.
  virtual std::size_t profile_count() const { return 0; }

  // Ends the reading.
  virtual void close() = 0;

  // Where the messages of the reading go from now on: a run whose reading
  // runs ahead of its model keeps each profile's messages apart until the
  // run reaches it.
  virtual void report_to(Diagnostics& diagnostics) { diagnostics_ = &diagnostics; }

  // The folder of the input files; none for a county in memory.
  virtual const std::string* folder() const = 0;
  // The digests of the input files whose reading has ended, where they are
  // kept (CountyInput::keep_digests); none otherwise.
  virtual const std::vector<InputDigest>* digests() const { return nullptr; }
  // How messages name the survey and the storm parameters.
  virtual const std::string& survey_name() const = 0;
  virtual const std::string& parameters_name() const = 0;
  // How messages name the place of a profile given by its first_line:
  // "line 12" in a file, "profile 12" in memory.
  virtual std::string place(long first_line) const = 0;

 protected:
  // The look-over of a profile that holds for any source. `held` is the
  // number of points the profile really holds (a file's count may name
  // points its lines leave blank, warned about already). In two steps,
  // around the file's own checks of its lines: the distances, then the
  // elevations, the range name and the range's storm.
  void look_over_distances(const SurveyedProfile& p, int held);
  void look_over_rest(const SurveyedProfile& p);
  // The range name and the date as the tables and plots show them: a name
  // a spreadsheet would take for a formula, bytes that are not UTF-8.
  void look_over_texts(const SurveyedProfile& p, const std::string& name);
  // A warning about profile `p` at `line` of the survey.
  void warn_profile(const SurveyedProfile& p, long line, const RepeatedKind& kind,
                    const std::string& text);
  // Where the peak storm tide of range IRNG is given, for a message: the
  // file, its line and columns.
  virtual std::string surge_place(std::int32_t IRNG) const = 0;
  // Where the number of points of profile `p` is given.
  virtual long line_of_count(const SurveyedProfile& p) const = 0;
  // Where coordinate I of profile `p` is given.
  virtual long line_of_point(const SurveyedProfile& p, int I) const = 0;
  // The error of a survey without a profile, with the likely reason.
  virtual std::string no_profile_message() const {
    return survey_name() + ": the survey holds no profile: the report would have no results";
  }
  // The columns of the elevation of point I on its line, "columns 9-15";
  // "" where the points have no columns.
  virtual std::string elevation_columns(int) const { return ""; }
  // The columns of header line 2's text field k (0 to 2), "columns 9-16"; "" where none.
  virtual std::string header_text_columns(int) const { return ""; }
  // Ends the look-over of the survey: what is said of profiles by their
  // neighbours, and of the survey as a whole.
  void look_over_survey_end();

  Diagnostics* diagnostics_;  // never null
  OnError on_error_;
  const StormParameters* tables_ = nullptr;  // once the tables have been read whole
  bool tables_read_ = true;
  bool profile_read_ = true;
  bool county_code_read_ = false;
  long profiles_ = 0;
  ProfileNotes notes_;

 private:
  void look_over_storm(const SurveyedProfile& p, std::int32_t IRNG);
  void look_over_elevations(const SurveyedProfile& p);
  void look_over_header_words(const SurveyedProfile& p);
  void look_over_depths(const SurveyedProfile& p);
  void compare_with_neighbours(const SurveyedProfile& p);

  // What the profiles read so far tell of the survey's units and datum.
  struct Neighbour {
    std::string name;
    long first_line = 0;
    bool compared = false;  // surveyed out to where profiles are compared
    float z = 0.0f;         // the elevation there
    std::int32_t IRNG = 0;  // its range number
  };
  Neighbour before_last_, last_;  // the two profiles read before this one
  float widest_extent_ = 0.0f;    // of every profile, ft
  float highest_ = -1e30f, lowest_ = 1e30f;
  long first_profile_line_ = 0;
  bool survey_over_ = false;

  RangeNames range_names_;  // place of each range name's first profile
};

}  // namespace dune
