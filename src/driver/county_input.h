// The reading of one county's three input files, in the order a run reads
// them, with every check of what they hold: the path by which a run and
// `--check` see a county in a folder. Beside the checks of every source
// (county_source.h), it looks over what the lines of a profile hold.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/county_source.h"
#include "records/diagnostics.h"
#include "records/erosion_factors.h"
#include "records/parameters.h"
#include "records/record_file.h"
#include "records/survey.h"

namespace dune {

class CountyInput : public CountySource {
 public:
  // Opens the three files of `dir` and reports every one that cannot be
  // opened (with OnError::Stop, then throws Reported).
  CountyInput(const std::string& dir, Diagnostics& diagnostics, OnError on_error);
  ~CountyInput() override;

  // The erosion-factor table; efact5.dat is closed after it.
  void read_erosion_factors(ErosionFactorTable& t) override;
  // COUNTY.100 in the three pieces a run reads it in.
  void read_titles(StormParameters& p) override;
  void read_coefficients(StormParameters& p) override;
  void read_tables(StormParameters& p) override;
  // The county-code line of COUNTY.IN.
  void read_county_code() override;
  // Reads the next profile and looks it over; false when the survey is over.
  bool next_profile(SurveyedProfile& p) override;
  // Closes COUNTY.IN and COUNTY.100.
  void close() override;
  // The survey's own warnings (its lines) go there too.
  void report_to(Diagnostics& diagnostics) override;

  // From now on the three files are digested as they are read; the digest
  // of each goes to `digests` when its reading ends (its rest read to its
  // end then): efact5.dat after its table, the others at close(). A file
  // whose reading stops at an error has none. Before the first read.
  void keep_digests(std::vector<InputDigest>* digests);

  // The SHA-256 of each input as it stands now, in the order COUNTY.IN,
  // COUNTY.100, efact5.dat: of the bytes read for a file whose reading is
  // over, of the whole file through its open descriptor otherwise (never
  // by opening it again). For a plot's footer, which is written before the
  // run has read its inputs to their ends. A file that cannot be read, or
  // was not digested, is left out.
  std::vector<std::pair<std::string, std::string>> current_digests() const;

  const std::string* folder() const override;
  const std::vector<InputDigest>* digests() const override { return digests_; }
  const std::string& survey_name() const override;
  const std::string& parameters_name() const override;
  std::string place(long first_line) const override { return "line " + std::to_string(first_line); }

 private:
  struct Files;
  template <class Read>
  bool read_file(std::unique_ptr<RecordReader>& in, Read read);
  bool read_next(SurveyedProfile& p);
  void look_over(const SurveyedProfile& p, RecordReader& in);
  std::string elevation_columns(int I) const override;
  std::string header_text_columns(int k) const override;
  std::string surge_place(std::int32_t IRNG) const override;
  long line_of_count(const SurveyedProfile& p) const override { return p.first_line + 1; }
  long line_of_point(const SurveyedProfile& p, int I) const override {
    return p.first_line + 3 + (I - 1) / 5;
  }
  void count_past_its_lines(const SurveyedProfile& p, const RecordReader& in);
  bool survey_ends_at_blank_lines();
  void survey_ends_at(const std::string& why_not);
  std::string no_profile_message() const override;

  std::string county_line_;  // line 1 as read
  std::string not_text_;     // what line 1 shows the survey to be, when it is not text
  std::string end_reason_;   // why the survey ended where it did, for a survey without a profile
  // Ends the reading of a file, its digest kept where one is wanted.
  void done_with(std::unique_ptr<RecordReader>& in, const char* file);

  std::unique_ptr<Files> files_;
  std::vector<std::string> problems_;  // bad fields of the current read, in ReadOn
  std::vector<InputDigest>* digests_ = nullptr;
};

}  // namespace dune
