/*
 * Builds the eight record writers in the order of kEightFiles, so that one File value picks both a
 * name and its writer, and sends each stage of a profile's records to the writers it concerns. The
 * writers stage their files in an output set, drop the records when there is no set, or edit them
 * into the caller's strings. Of the stages, Results alone adds to the run's totals.
 */
#include "driver/fixed_files.h"

#include <iterator>

#include "driver/run_options.h"
#include "reports/profile_files.h"
#include "reports/summary_files.h"

namespace dune {

FixedFiles::FixedFiles(const std::string& dir, OutputSet* staged) {
  static_assert(std::size(kEightFiles) == Fort2 + 1);
  files_.reserve(std::size(kEightFiles));
  // Before each append files_.size() is the place of the file about to be added, 7 for fort.2.
  for (const char* file : kEightFiles) {
    // fort.2 is created by its first record.
    const RecordWriter::Open when = staged == nullptr         ? RecordWriter::Open::Never
                                    : files_.size() == Fort2 ? RecordWriter::Open::AtFirstWrite
                                                             : RecordWriter::Open::Now;
    const std::string path = county_file(dir, file);
    files_.emplace_back(path, path, when, staged);
  }
}

FixedFiles::FixedFiles(Texts& texts) {
  static_assert(std::size(kEightFiles) == kFiles);
  files_.reserve(kFiles);
  // Each writer gets the address of its string, so `texts` must stay in place while records are
  // written.
  for (std::size_t f = 0; f < kFiles; ++f) files_.emplace_back(OutputFile::IntoText{&texts[f]}, kEightFiles[f]);
}

void FixedFiles::close() {
  for (RecordWriter& w : files_) w.close();
}

std::optional<double> CountySizing::after_profile(std::size_t county) {
  // The count reaches 32 once, so the factor is given once; a county of 100 gets 1.25 * 100 / 32 =
  // 3.90625.
  if (++profiles_written_ != kSizingProfiles || county <= kSizingProfiles) return std::nullopt;
  return 1.25 * static_cast<double>(county) / kSizingProfiles;
}

void FixedFiles::expect_growth(double factor) {
  for (RecordWriter& w : files_) w.expect_growth(factor);
}

void write_stage(FixedFiles& out, RecordStage stage, const ProfileRecords& r, RunTotals& totals) {
  const ProfileHeader& h = r.survey->header;
  switch (stage) {
    case RecordStage::None:
      break;
    case RecordStage::Survey:
      write_spacing_line(out[FixedFiles::Report], r.NPROF);
      write_survey_record(out[FixedFiles::Survey], *r.survey);
      break;
    case RecordStage::Initial:
      write_initial_record(out[FixedFiles::Initial], h, *r.g);
      break;
    case RecordStage::Fort2:
      write_fort2_record(out[FixedFiles::Fort2], h.RNG, r.balance, r.efact);
      break;
    case RecordStage::Results:
      write_volume_line(out[FixedFiles::Volume], h.RNG, *r.g, r.VOLE);
      write_avalue_line(out[FixedFiles::Avalue], h.RNG, r.A);
      write_profile_block(out[FixedFiles::Report], out[FixedFiles::Tout], *r.g,
                          ProfileBlock{h.RNG, r.series->IRNG, r.series->WTL, r.VOLE, r.ITOP}, totals);
      write_eroded_record(out[FixedFiles::Eroded], h, *r.g, r.ITOP);
      break;
  }
}

}  // namespace dune
