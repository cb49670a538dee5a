// The everyday mistakes of hand-edited fixed-column files, each made once in
// the example county: every one gives a warning or an error naming its file,
// line and cause, the same from a run and from --check.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/check.h"
#include "tests/scratch_county.h"

namespace dune::testing {
namespace {

namespace fs = std::filesystem;


struct Inputs {
  std::vector<std::string> survey = lines_of(slurp(kExampleCounty / "COUNTY.IN"));
  std::vector<std::string> parameters = lines_of(slurp(kExampleCounty / "COUNTY.100"));
  std::vector<std::string> factors = lines_of(slurp(kExampleCounty / "efact5.dat"));
  // Added as it stands, after the newline that ends the last survey line. It can therefore hold
  // what a vector of lines cannot, such as a \r\n ending or a second survey whole.
  std::string survey_tail = "";  // text after the last line of the survey
};

// Ends every line with a newline, the last one too, so a case that cuts a file short removes lines
// or characters but still leaves a complete last line.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The points of profile R-4 (lines 17-25 of the example), rewritten.
void rewrite_R4(Inputs& in, const std::function<void(std::vector<Point>&)>& change) {
  // Reads the profile's nine lines into one list of points, lets `change` edit the list, and
  // prints it back in the same columns. The three header lines above the points, with the count of
  // points, are not touched, so `change` should keep the number of points unless a wrong count is
  // what the case is after.
  std::vector<Point> points;
  for (int i = 16; i < 25; ++i) {
    const std::string& l = in.survey[static_cast<std::size_t>(i)];
    // A point takes 15 columns: seven of distance, one blank, seven of elevation. The loop follows
    // the real length of the line, so the last line may hold fewer than five points. Blanks after
    // the last point would start another point, and std::stod throws on a blank field.
    for (std::size_t k = 0; 15 * k < l.size(); ++k) {
      points.emplace_back(std::stod(l.substr(15 * k, 7)), std::stod(l.substr(15 * k + 8, 7)));
    }
  }
  change(points);
  std::vector<std::string> lines;
  char buf[32];
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Points 0, 5, 10 and so on open a new line. The 41 points of R-4 make eight full lines and a
    // ninth with a single point, as many lines as were read.
    if (i % 5 == 0) lines.emplace_back();
    // The widths 7 + 1 + 7 repeat the columns read above. A value too wide for its field would
    // push every later point on the line out of its columns.
    std::snprintf(buf, sizeof buf, "%7.1f %7.2f", points[i].first, points[i].second);
    lines.back() += buf;
  }
  in.survey.erase(in.survey.begin() + 16, in.survey.begin() + 25);
  in.survey.insert(in.survey.begin() + 16, lines.begin(), lines.end());
}

// The same figure that the unit warnings print, so that values converted here and the amounts in
// the expected texts agree.
constexpr double kFeetPerMetre = 3.2808;

// A line of fields `width` columns wide, each value with `decimals`
// decimals, divided by the feet of a metre: the values typed in metres.
std::string in_metres(const std::string& line, int width, int decimals) {
  // Cuts the line into whole fields and prints each quotient back at the same width, so the
  // columns hold. A storm tide of 10.2 ft becomes 10.2 / 3.2808 = 3.109, printed as "    3.1";
  // that is why the warning converts it back to 10.17 ft and not to 10.2.
  std::string out;
  char buf[32];
  // Only full fields are converted: a remainder shorter than `width` at the end of the line is
  // dropped. A blank field would make std::stod throw.
  for (std::size_t at = 0; at + static_cast<std::size_t>(width) <= line.size(); at += static_cast<std::size_t>(width)) {
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals,
                  std::stod(line.substr(at, static_cast<std::size_t>(width))) / kFeetPerMetre);
    out += buf;
  }
  return out;
}

// Every coordinate line of the survey in metres: the distance and the
// elevation of each point divided by the feet of a metre.
void survey_in_metres(Inputs& in) {
  // Picks the coordinate lines by their form alone: pairs of a number with one decimal and a
  // number with two, and nothing else but blanks. A line with a letter in it, such as a profile's
  // first header line with its range name, does not match and keeps its values.
  const std::regex coordinates(R"(^(\s*-?\d+\.\d\s+-?\d+\.\d\d)+\s*$)");
  for (std::string& l : in.survey) {
    if (!std::regex_match(l, coordinates)) continue;
    std::string out;
    // Goes by points of 15 columns, not by fields, because distance and elevation have different
    // decimals and the column between them belongs to neither. That blank is put back by hand;
    // what is left after the last full point is dropped.
    for (std::size_t at = 0; at + 15 <= l.size(); at += 15) {
      out += in_metres(l.substr(at, 7), 7, 1) + " " + in_metres(l.substr(at + 8, 7), 7, 2);
    }
    l = out;
  }
}

// One mistake and all that the program must say about it. The test applies `change` to fresh
// inputs, then holds both a check and a run to the same messages and status.
struct Case {
  const char* what;
  // Edits the lines in memory only; the files are written afterwards, into a folder of the case's
  // own.
  std::function<void(Inputs&)> change;
  // Listed in the order in which they are printed, since the whole text is compared and not single
  // lines. A mistake often brings consequences with it, and these are listed too: a K out of its
  // columns gives one warning for the blank field and a second for the rate of 0 it leaves.
  std::vector<std::string> messages;  // each after "dune-erosion: DIR/"
  // Holds for the check and for the run: 1 where an error ends the county, 0 where there are
  // warnings only or no message at all.
  int status;
  // False where an error stops the run, and also where the survey yields a single profile,
  // although that run succeeds with status 0.
  bool totals;  // the report ends in the totals for all profiles
};

// Must stand above kCases, which copies it: objects at namespace scope in one source file are
// initialized in the order of their definitions, so further down it would be copied before it was
// constructed.
const std::string kSurveyEnd =
    "COUNTY.IN:2: warning: profile \"R-1\": the erosion reaches 2.4 ft from the landward end of "
    "the survey: the survey, not the storm, may limit the result [survey-limit]";

const Case kCases[] = {
    {"K typed one blank early",
     [](Inputs& in) { in.parameters[3] = "K RATE PER HOUR 0.20"; },
     {"COUNTY.100:4: warning: columns 21-30 are blank and read as 0, but columns 17-20 hold "
      "\"0.20\": a value out of its columns? [out-of-columns]",
      "COUNTY.100:4: warning: columns 21-30: the rate K is 0: no contour moves in the storm [parameter]"},
     0, true},
    {"K after its label and a TAB",
     [](Inputs& in) { in.parameters[3] = "K RATE PER HOUR\t0.20"; },
     {"COUNTY.100:4: warning: a TAB character in column 16: a TAB is one column here, not a move "
      "to the next field, so what follows it is read from other columns than it shows in; the "
      "columns are fixed: write blanks (see doc/COUNTY.100.md) [tab]",
      "COUNTY.100:4: warning: columns 21-30 are blank and read as 0, but columns 17-20 hold "
      "\"0.20\": a value out of its columns? [out-of-columns]",
      "COUNTY.100:4: warning: columns 21-30: the rate K is 0: no contour moves in the storm [parameter]"},
     0, true},
    {"a negative storm step",
     [](Inputs& in) { in.parameters[8] = "DT HOURS               -1.0000"; },
     {"COUNTY.100:9: columns 21-30: the storm step DT must be above 0, found -1.0"}, 1, false},
    {"a storm step of 0",
     [](Inputs& in) { in.parameters[8] = "DT HOURS                0.0000"; },
     {"COUNTY.100:9: columns 21-30: the storm step DT must be above 0, found 0.0"}, 1, false},
    {"a negative rate",
     [](Inputs& in) { in.parameters[3] = "K RATE PER HOUR        -0.1000"; },
     {"COUNTY.100:4: columns 21-30: the rate K must not be below 0, found -0.1"}, 1, false},
    {"a breaking wave height of 0",
     [](Inputs& in) { in.parameters[7] = "HBW BREAKER HT FT       0.0000"; },
     {"COUNTY.100:8: warning: columns 21-30: the breaking wave height HBW is 0.0: the waves "
      "break at no depth and the surf zone vanishes [parameter]"},
     0, true},
    {"a SURGE value without its decimal point",
     [](Inputs& in) { in.parameters[13].replace(0, 7, "     11"); },
     {"COUNTY.100:14: warning: columns 1-7: the peak storm tide of range 1 is 1.1 ft, well below "
      "the 9.84 ft peak of hydrograph 1, whose shape it scales: a digit out of place? [storm-tide]",
      "COUNTY.100:14: warning: a real field without a decimal point is read with implied "
      "decimals: \"11\" read as 1.1 (F7.1, columns 1-7); write the decimal point where the value "
      "is meant as it stands [implied-decimals]"},
     0, true},
    {"SURGE values eight columns wide",
     [](Inputs& in) {
       // Ten values of eight columns make 80, but the record is read as ten fields of seven, so
       // each field starts one column earlier within its value than the one before. Field 1 still
       // reads 10; field 2 holds "0    10", which without its blanks is 010 and with one implied
       // decimal 1.0; field 3 holds ".0    1", or 0.01; field 4 holds "0.0    ", a storm tide of
       // 0, which is why profile R-4 gets a warning of its own.
       std::string wide;
       for (int k = 0; k < 10; ++k) wide += "    10.0";
       in.parameters[13] = wide;
     },
     {"COUNTY.100:14: warning: columns 8-14: \"0    10\" has blanks inside the number and reads "
      "as 1.0 (F7.1): values out of their columns? [blanks-inside]",
      "COUNTY.100:14: warning: columns 15-21: \".0    1\" has blanks inside the number and reads "
      "as 0.01 (F7.1): values out of their columns? [blanks-inside]",
      "COUNTY.100:14: warning: columns 64-70: \"0    10\" has blanks inside the number and reads "
      "as 1.0 (F7.1): values out of their columns? [blanks-inside]",
      "COUNTY.100:14: warning: columns 71-80 hold \".0    10.0\", past the end of the record (70 "
      "columns), where nothing is read [past-record]",
      "COUNTY.100:14: warning: columns 8-14: the peak storm tide of range 2 is 1.0 ft, well below "
      "the 9.84 ft peak of hydrograph 1, whose shape it scales: a digit out of place? [storm-tide]",
      "COUNTY.100:14: warning: columns 15-21: the peak storm tide of range 3 is 0.01 ft, well below "
      "the 9.84 ft peak of hydrograph 1, whose shape it scales: a digit out of place? [storm-tide]",
      "COUNTY.100:14: warning: columns 64-70: the peak storm tide of range 10 is 1.0 ft, well below "
      "the 9.84 ft peak of hydrograph 1, whose shape it scales: a digit out of place? [storm-tide]",
      "COUNTY.IN:14: warning: profile \"R-4\": the peak storm tide of range number 4 is 0.0 ft "
      "(COUNTY.100:14: columns 22-28): the profile gets no storm above the datum [storm-tide]"},
     0, true},
    {"a letter in a profile's first header line",
     [](Inputs& in) { in.survey[13].replace(16, 2, " x"); },
     {"COUNTY.IN:14: warning: columns 17-18: \"x\" is not an integer (I2: a whole number in its 2 columns, e.g. 12): not a profile header, "
      "so the survey ends here after 1 profile; this line and the 103 after it that hold more "
      "than blanks are not read [survey-end]"},
     0, false},
    {"range names without their dash",
     [](Inputs& in) {
       // The number is taken from the third character on. "R1" has nothing there and gives range
       // 0, which has neither a group nor a storm tide, hence three warnings.
       in.survey[1].replace(0, 8, "R1      ");
       // Here the third character on is "04", so the name gives range 4. That is the number R-4
       // had, so the storm stays the same and only the name is warned of.
       in.survey[13].replace(0, 8, "R104    ");
     },
     {"COUNTY.IN:2: warning: profile \"R1\": the range name gives range number 0: the number is "
      "read from the third character on, at most three digits (\"R-17\" is range 17) [range-name]",
      "COUNTY.IN:2: warning: profile \"R1\": range number 0 lies outside every range group: the "
      "profile gets no storm [no-group]",
      "COUNTY.IN:2: warning: profile \"R1\": range number 0 has no SURGE value: its peak storm "
      "tide is 0 [no-surge]",
      "COUNTY.IN:14: warning: profile \"R104\": the range name gives range number 4: the number "
      "is read from the third character on, at most three digits (\"R-17\" is range 17) [range-name]"},
     0, true},
    {"a profile's distances reversed",
     [](Inputs& in) {
       rewrite_R4(in, [](std::vector<Point>& p) {
         // The copy is needed: distances are written from the front while they are read from the
         // back, and past the middle the loop would otherwise read values it had already replaced.
         std::vector<Point> q = p;
         // Only the distances change places; each elevation stays at its index. The first distance
         // becomes the largest, 2928.9 ft, and the next is 2608.4 ft, the decrease that the
         // messages report at point 2.
         for (std::size_t i = 0; i < p.size(); ++i) p[i].first = q[q.size() - 1 - i].first;
       });
     },
     {"COUNTY.IN:14: warning: profile \"R-4\": the eroded volume is NaN: the profile's results "
      "cannot be used; its survey: the distance decreases from 2928.9 to 2608.4 ft at point 2 "
      "(line 17) [volume]",
      "COUNTY.IN:14: warning: the total volume of all profiles is NaN, from profile \"R-4\" (line "
      "14): the county's totals cannot be used [volume]",
      "COUNTY.IN:17: warning: profile \"R-4\": the distance decreases from 2928.9 to 2608.4 ft at "
      "point 2 [distance-order]"},
     0, true},
    {"one point too many in a profile's count",
     [](Inputs& in) { in.survey[14].replace(24, 3, " 42"); },
     {"COUNTY.IN:14: warning: profile \"R-4\": the eroded volume is NaN: the profile's results "
      "cannot be used; its survey: the count of 42 points is more than the 41 the lines hold: "
      "point 42 is blank and reads as 0.0 ft at 0.00 ft (line 25) [volume]",
      "COUNTY.IN:14: warning: the total volume of all profiles is NaN, from profile \"R-4\" (line "
      "14): the county's totals cannot be used [volume]",
      "COUNTY.IN:25: warning: profile \"R-4\": the count of 42 points is more than the 41 the "
      "lines hold: point 42 is blank and reads as 0.0 ft at 0.00 ft [blank-points]"},
     0, true},
    {"a point count running into the next profile",
     [](Inputs& in) { in.survey[14].replace(24, 3, "999"); },
     {"COUNTY.IN:26: warning: profile \"R-4\": this line reads as the next profile's header: the "
      "count of 999 points (line 15) is likely more than the profile's lines hold [points-beyond-count]",
      "COUNTY.IN:26: columns 1-7: \"R-9\" is not a number (F7.1: a number in its 7 columns with a decimal point, e.g. 8.0)"},
     1, false},
    {"an erosion factor between two contours",
     [](Inputs& in) { in.factors[3] = "       6.5      1.05"; },
     {"efact5.dat:4: warning: columns 1-10: the contour elevation 6.5 ft is not a whole foot: no "
      "contour stands there, so its factor is never used [efact-key]"},
     0, true},
    {"a hydrograph of zeros",
     [](Inputs& in) {
       for (int i = 25; i < 65; ++i) in.parameters[static_cast<std::size_t>(i)].replace(10, 10, "      0.00");
     },
     {"COUNTY.100:25: warning: hydrograph 1 has no ordinate above 0: the profiles of range group "
      "1 get no storm [hydrograph]"},
     0, true},
    {"a beach face sloping landward",
     [](Inputs& in) { in.parameters[4] = "XMD BEACH SLOPE        -0.0800"; },
     {"COUNTY.100:5: warning: columns 21-30: the beach-face slope XMD is -0.08: a slope below 0 "
      "faces the land [parameter]"},
     0, true},
    {"a survey of the county line alone",
     [](Inputs& in) { in.survey.resize(1); },
     {"COUNTY.IN:1: the survey yields no profile: line 1 was taken as the county-code line; the "
      "file holds no line after it"},
     1, false},
    {"a survey without its county-code line",
     [](Inputs& in) { in.survey.erase(in.survey.begin()); },
     {"COUNTY.IN:1: the survey yields no profile: line 1 was taken as the county-code line; line 2 "
      "cannot be a profile's first header line: columns 17-18: \"OF\" is not an integer (I2: a whole number in its 2 columns, e.g. 12); "
      "line 1 reads as a profile's first header line: is the county-code line missing? it comes "
      "first, before the first profile"},
     1, false},
    {"a dune point typed 141.80 for 14.18",
     [](Inputs& in) {
       // The second coordinate line of R-1 holds points 6 to 10. Point 8 is the third on it and
       // starts at character 30; its elevation follows eight characters on, at 38, which is
       // columns 39-45.
       in.survey[5].replace(38, 7, " 141.80");
     },
     {"COUNTY.IN:6: warning: profile \"R-1\": point 8 (columns 39-45) is 141.80 ft between "
      "13.66 and 13.52 ft, far above any dune a storm reaches (60 ft): a digit out of place? "
      "14.18 fits its neighbours [elevation]"},
     0, true},
    {"a range name with two digits swapped",
     [](Inputs& in) { in.survey[36].replace(0, 8, "R-71    "); },
     {"COUNTY.IN:37: warning: profile \"R-71\": range number 71 lies out of the order of its "
      "neighbours \"R-9\" and \"R-26\": its digits swapped? range 17 lies between them; the "
      "range number chooses the profile's storm tide and range group [range-order]"},
     0, true},
    {"a distance with a digit out of place",
     [](Inputs& in) { in.survey[23].replace(0, 7, "15369.0"); },
     {"COUNTY.IN:24: warning: profile \"R-4\": the distance decreases from 15369.0 to 1822.2 ft at "
      "point 37: a digit out of place at point 36? 1536.9 fits between its neighbours [distance-order]"},
     0, true},
    {"an offshore elevation without its minus sign",
     [](Inputs& in) { in.survey[22].replace(8, 7, "  10.51"); },
     {"COUNTY.IN:23: warning: profile \"R-4\": point 31 (columns 9-15) is 10.51 ft between -10.13 "
      "and -11.00 ft: no beach jumps 20.6 ft between neighbouring points: its sign lost? -10.51 "
      "fits its neighbours [elevation]"},
     0, true},
    {"a survey whose header says METERS",
     [](Inputs& in) {
       // Characters 8 to 15 are the columns 9-16 that the message quotes. The coordinates stay in
       // feet, so the label alone must bring the warning, and no message about the results comes
       // with it.
       in.survey[2].replace(8, 8, "METERS  ");
     },
     {"COUNTY.IN:3: warning: profile \"R-1\": header line 2, columns 9-16: \"METERS\" names "
      "metres, but distances and elevations are read in feet: convert the survey to feet (1 m "
      "= 3.2808 ft) [units]"},
     0, true},
    {"a survey on NAVD88",
     [](Inputs& in) {
       // Columns 1-8 of the same header line. The elevations are left as they were: the name of
       // the datum is enough for the warning.
       in.survey[2].replace(0, 8, "NAVD88  ");
     },
     {"COUNTY.IN:3: warning: profile \"R-1\": header line 2, columns 1-8: \"NAVD88\" names a "
      "datum, but elevations are read as feet above mean sea level, the datum of the storm "
      "tides: shift the survey to mean sea level, or give the storm tides on NAVD88 [units]"},
     0, true},
    {"peak storm tides typed in metres",
     [](Inputs& in) {
       // Converts all ten values of the line. Each of them then looks typed in metres, and the
       // expected text shows how this is kept short: three are named one by one and the other
       // seven are counted in one line.
       in.parameters[13] = in_metres(in.parameters[13], 7, 1);
     },
     {"COUNTY.100:14: warning: columns 1-7: the peak storm tide of range 1 is 3.1 ft, well "
      "below the 9.84 ft peak of hydrograph 1, whose shape it scales: typed in metres? 3.1 m "
      "is 10.17 ft; SURGE is in feet [units]",
      "COUNTY.100:14: warning: columns 8-14: the peak storm tide of range 2 is 3.1 ft, well "
      "below the 9.84 ft peak of hydrograph 1, whose shape it scales: typed in metres? 3.1 m "
      "is 10.17 ft; SURGE is in feet [units]",
      "COUNTY.100:14: warning: columns 15-21: the peak storm tide of range 3 is 3.2 ft, well "
      "below the 9.84 ft peak of hydrograph 1, whose shape it scales: typed in metres? 3.2 m "
      "is 10.50 ft; SURGE is in feet [units]",
      "COUNTY.100:14: warning: and 7 more SURGE values that look typed in metres [units]"},
     0, true},
    {"DT typed in days",
     [](Inputs& in) { in.parameters[8] = "DT HOURS                0.0417"; },
     {"COUNTY.100:9: warning: columns 21-30: the storm of hydrograph 1, the longest, lasts 40 steps "
      "of DT = 0.0417 h, 1.67 h, shorter than a storm tide rises and falls (a quarter of a tidal "
      "cycle, 3 h, at least): DT is in hours; typed in days? write 1.00 for 0.0417 days [units]"},
     0, true},
    {"peak storm tides typed in centimetres",
     [](Inputs& in) {
       // Feet times 30.48 are centimetres: 10.2 ft becomes 310.9. Unlike the values in metres,
       // these are reported at the profiles that use them, so although ten values change there are
       // three messages, for R-1, R-4 and R-9, whose range numbers fall among the ten of this
       // line.
       std::string cm;
       char buf[16];
       for (std::size_t at = 0; at < 70; at += 7) {
         // Seven columns with one decimal, as the field is read. 320.0 still fits; a value too
         // wide would move the fields after it and bring other warnings.
         std::snprintf(buf, sizeof buf, "%7.1f", std::stod(in.parameters[13].substr(at, 7)) * 30.48);
         cm += buf;
       }
       in.parameters[13] = cm;
     },
     {"COUNTY.IN:2: warning: profile \"R-1\": the peak storm tide of range number 1 is 310.9 ft "
      "(COUNTY.100:14: columns 1-7), higher than the 30.0 ft of any storm tide on record, and the "
      "report prints it as ****: typed in centimetres (310.9 cm is 10.20 ft)? SURGE is in feet "
      "above mean sea level [storm-tide]",
      "COUNTY.IN:14: warning: profile \"R-4\": the peak storm tide of range number 4 is 320.0 ft "
      "(COUNTY.100:14: columns 22-28), higher than the 30.0 ft of any storm tide on record, and the "
      "report prints it as ****: typed in centimetres (320.0 cm is 10.50 ft)? SURGE is in feet "
      "above mean sea level [storm-tide]",
      "COUNTY.IN:26: warning: profile \"R-9\": the peak storm tide of range number 9 is 332.2 ft "
      "(COUNTY.100:14: columns 57-63), higher than the 30.0 ft of any storm tide on record, and the "
      "report prints it as ****: typed in centimetres (332.2 cm is 10.90 ft)? SURGE is in feet "
      "above mean sea level [storm-tide]"},
     0, true},
    {"a peak storm tide with a digit out of place",
     [](Inputs& in) { in.parameters[13].replace(21, 7, "  105.0"); },
     {"COUNTY.IN:14: warning: profile \"R-4\": the peak storm tide of range number 4 is 105.0 ft "
      "(COUNTY.100:14: columns 22-28), higher than the 30.0 ft of any storm tide on record, and the "
      "report prints it as ****: a digit out of place (10.5 ft), or typed in centimetres (105.0 cm "
      "is 3.44 ft)? SURGE is in feet above mean sea level [storm-tide]"},
     0, true},
    {"DT typed in minutes",
     [](Inputs& in) {
       // The hydrograph has 40 steps, so the storm lasts 40 x 60 = 2400 h, far above the 120 h of
       // the warning; 60 minutes are the 1.00 h it proposes. So long a storm also erodes past the
       // landward end of seven surveys: three are named and four counted.
       in.parameters[8] = "DT HOURS               60.0000";
     },
     {"COUNTY.100:9: warning: columns 21-30: the storm of hydrograph 1 lasts 40 steps of DT = "
      "60.0 h, 2400.0 h, longer than a storm's high water lasts (at most about 120 h): DT is "
      "in hours; typed in minutes? write 1.00 for 60.0 minutes [units]",
      "COUNTY.IN:2: warning: profile \"R-1\": the erosion reaches past the landward end of the "
      "survey, 69.7 ft landward of its first point: the survey, not the storm, may limit the "
      "result [survey-limit]",
      "COUNTY.IN:14: warning: profile \"R-4\": the erosion reaches past the landward end of "
      "the survey, 147.8 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:47: warning: profile \"R-26\": the erosion reaches past the landward end of "
      "the survey, 43.6 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:47: warning: and 4 more profiles whose results the survey may limit "
      "[survey-limit]"},
     0, true},
    {"an erosion factor typed as a percentage",
     [](Inputs& in) {
       // The row of the 10.0 ft contour. Divided by 100 the factor is the 1.30 that the warning
       // proposes. The value is still used as typed, which is why the erosion of R-26 runs past
       // its survey and a second message follows.
       in.factors[6] = "      10.0    130.00";
     },
     {"efact5.dat:7: warning: columns 11-20: the factor 130.0 multiplies the erosion of the "
      "10.0 ft contour 130.0 times, where factors in use are 1 to 2: typed as a percentage? "
      "write 1.30 for 130.0 % [units]",
      "COUNTY.IN:47: warning: profile \"R-26\": the erosion reaches past the landward end of "
      "the survey, 0.0 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]"},
     0, true},
    {"a beach-face slope typed in per cent",
     [](Inputs& in) {
       // A rise of 8 over a run of 1 is about 83 degrees, past the 45 degrees at which a slope is
       // 1. The warning has to offer two readings, since 8 per cent is 0.08 but a slope of 1:8 is
       // 0.125.
       in.parameters[4] = "XMD BEACH SLOPE         8.0000";
     },
     {"COUNTY.100:5: warning: columns 21-30: the beach-face slope XMD is 8.0, 45 degrees or "
      "steeper: typed in per cent or degrees, or as the run of 1:8.0? XMD is the rise over the "
      "run: write 0.08 for 8.0 %, 0.1250 for a slope of 1:8.0 [units]",
      "COUNTY.IN:37: warning: profile \"R-17\": the erosion reaches 4.6 ft from the landward "
      "end of the survey: the survey, not the storm, may limit the result [survey-limit]",
      "COUNTY.IN:83: warning: profile \"R-66\": the erosion reaches 3.6 ft from the landward "
      "end of the survey: the survey, not the storm, may limit the result [survey-limit]"},
     0, true},
    {"a breaking wave height of 80 ft",
     [](Inputs& in) {
       // Twice the 40 ft above which the warning speaks. The run goes on with it, and nine of the
       // ten profiles erode past their surveys: three named, six counted.
       in.parameters[7] = "HBW BREAKER HT FT      80.0000";
     },
     {"COUNTY.100:8: warning: columns 21-30: the breaking wave height HBW is 80.0 ft, higher "
      "than storm waves break on a beach (40 ft): HBW is in feet, the height at breaking, not "
      "offshore [implausible]",
      "COUNTY.IN:2: warning: profile \"R-1\": the erosion reaches past the landward end of the "
      "survey, 90.9 ft landward of its first point: the survey, not the storm, may limit the "
      "result [survey-limit]",
      "COUNTY.IN:14: warning: profile \"R-4\": the erosion reaches past the landward end of "
      "the survey, 171.7 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:37: warning: profile \"R-17\": the erosion reaches past the landward end of "
      "the survey, 46.7 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:37: warning: and 6 more profiles whose results the survey may limit "
      "[survey-limit]"},
     0, true},
    {"an A no sand has, used for every profile",
     [](Inputs& in) {
       // Both lines are changed because the warning rests on the two together: with IAFIT 0 the
       // typed A is the one that every profile uses. 0.7 lies just above the 0.6 that the message
       // gives for gravel.
       in.parameters[2] = "A PARAMETER             0.7000";
       in.parameters[6] = "IAFIT FIT A                  0";
     },
     {"COUNTY.100:3: warning: columns 21-30: A is 0.7 ft^(1/3), and with IAFIT 0 every profile "
      "uses it: sand gives 0.03 (very fine) to 0.6 (gravel); is it in another unit? A in m^(1/3) "
      "times 1.486 is A in ft^(1/3) [implausible]"},
     0, true},
    {"a profile shifted 10 ft against its neighbours",
     [](Inputs& in) {
       // Every elevation of R-4 rises by the same 10 ft, so its shape stays sound and only the
       // comparison with its neighbours can show the shift. At 1500 ft it stands at -5.68; the
       // mean of -15.46 and -13.88 is -14.67, and the difference is the 9.0 ft of the message.
       rewrite_R4(in, [](std::vector<Point>& p) {
         for (Point& q : p) q.second += 10;
       });
     },
     {"COUNTY.IN:14: warning: profile \"R-4\": the erosion reaches past the landward end of "
      "the survey, 49.7 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:14: warning: profile \"R-4\" lies 9.0 ft above its neighbours \"R-1\" and "
      "\"R-9\" 1500 ft seaward of the monument (-5.68 against -15.46 and -13.88 ft): its "
      "elevations on another datum? shift them to the datum of the others [shifted-profile]"},
     0, true},
    {"a profile's elevations in metres, its distances in feet",
     [](Inputs& in) {
       // Divides the elevations and leaves the distances, which flattens the profile about three
       // times. The -15.68 ft that R-4 has at 1500 ft becomes -15.68 / 3.2808 = -4.78, or 9.9 ft
       // above the mean of its neighbours. So the same mistake shows twice, as too flat a beach
       // and as a shifted profile.
       rewrite_R4(in, [](std::vector<Point>& p) {
         for (Point& q : p) q.second /= kFeetPerMetre;
       });
     },
     {"COUNTY.IN:14: warning: profile \"R-4\": the profile reaches -7.78 ft only 2676.1 ft "
      "from its shoreline, flatter than any sandy beach (as Dean's A, 0.040 ft^(1/3), below "
      "0.05): elevations in metres against distances in feet? both are read in feet [units]",
      "COUNTY.IN:14: warning: profile \"R-4\" lies 9.9 ft above its neighbours \"R-1\" and "
      "\"R-9\" 1500 ft seaward of the monument (-4.78 against -15.46 and -13.88 ft): its "
      "elevations on another datum? shift them to the datum of the others [shifted-profile]"},
     0, true},
    {"a survey in metres",
     [](Inputs& in) {
       // Here the distances and elevations of all profiles shrink together, so no profile stands
       // out from its neighbours. The warning therefore speaks of the whole survey, once, at the
       // first profile's line.
       survey_in_metres(in);
     },
     {"COUNTY.IN:2: warning: every profile spans at most 1170.6 ft and lies between -10.26 and "
      "7.72 ft, as a survey in metres read as feet does: the survey is read in feet; convert "
      "it (1 m = 3.2808 ft) [units]",
      "COUNTY.IN:14: warning: profile \"R-4\": the erosion reaches 2.5 ft from the landward "
      "end of the survey: the survey, not the storm, may limit the result [survey-limit]",
      "COUNTY.IN:26: warning: profile \"R-9\": the erosion reaches past the landward end of "
      "the survey, 10.9 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:37: warning: profile \"R-17\": the erosion reaches past the landward end of "
      "the survey, 1.4 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:37: warning: and 4 more profiles whose results the survey may limit "
      "[survey-limit]"},
     0, true},
    {"rows appended to the erosion-factor table beyond its count",
     [](Inputs& in) { in.factors.insert(in.factors.begin() + 22, "      26.0      2.00"); },
     {"efact5.dat:1: warning: columns 1-4: the count of 21 rows, but 22 rows follow it: write "
      "22; the rows after line 22 are not read [count]"},
     0, true},
    {"a hydrograph count one short",
     [](Inputs& in) { in.parameters[24] = " 39"; },
     {"COUNTY.100:12: warning: columns 21-30: NHYD is 2, but 31 lines follow hydrograph 2 "
      "(from line 66): another hydrograph? they are not read; NHYD counts them, and line 13 "
      "bounds their groups [count]",
      "COUNTY.100:25: warning: columns 1-3: hydrograph 1 counts 39 ordinates, but 40 ordinate "
      "lines follow (lines 26-65): write 40; the line after the last one counted is read as "
      "the next count [count]",
      "COUNTY.100:65: warning: columns 1-3 are blank and read as 0, but columns 4-7 hold "
      "\"HOUR\": a value out of its columns? [out-of-columns]",
      "COUNTY.100:65: warning: columns 9-20 hold \"40      1.48\", past the end of the record "
      "(3 columns), where nothing is read [past-record]",
      "COUNTY.100:65: warning: columns 1-3: hydrograph 2 has no ordinates: the profiles of "
      "range group 2 get no storm step [hydrograph]"},
     0, true},
    {"NSURGE short of the SURGE lines",
     [](Inputs& in) { in.parameters[10] = "NSURGE                     100"; },
     {"COUNTY.100:11: warning: columns 21-30: NSURGE is 100, 10 lines of SURGE values, but 11 "
      "lines follow from line 14: the values of line 24 are not read, and the first of them is "
      "read as hydrograph 1's count; NSURGE is likely 110 or a few less [count]",
      "COUNTY.100:12: warning: columns 21-30: NHYD is 2, but 31 lines follow hydrograph 2 "
      "(from line 66): another hydrograph? they are not read; NHYD counts them, and line 13 "
      "bounds their groups [count]",
      "COUNTY.100:24: warning: columns 1-3 are blank and read as 0, but columns 4-7 hold "
      "\"13.2\": a value out of its columns? [out-of-columns]",
      "COUNTY.100:24: warning: columns 11-70 hold \"13.3   13.3    0.0    0....\", past the "
      "end of the record (3 columns), where nothing is read [past-record]",
      "COUNTY.100:24: warning: columns 1-3: hydrograph 1 has no ordinates: the profiles of "
      "range group 1 get no storm step [hydrograph]",
      "COUNTY.IN:83: warning: profile \"R-66\": the erosion reaches past the landward end of "
      "the survey, 9.0 ft landward of its first point: the survey, not the storm, may limit "
      "the result [survey-limit]",
      "COUNTY.IN:108: warning: profile \"R-101\": range number 101 has no SURGE value: its "
      "peak storm tide is 0 [no-surge]"},
     0, true},
    {"NSURGE counting more values than the lines hold",
     [](Inputs& in) { in.parameters[10] = "NSURGE                     200"; },
     {"COUNTY.100:11: columns 21-30: NSURGE is 200, 20 lines of SURGE values, but 11 lines follow "
      "from line 14, then hydrograph 1's count (line 25): write the count of values the lines "
      "hold, 110 or a few less"},
     1, false},
    {"NSURGE counting one line more than the lines hold",
     // Read on, hydrograph 1's count would be SURGE(111), a file cut short.
     [](Inputs& in) { in.parameters[10] = "NSURGE                     115"; },
     {"COUNTY.100:11: columns 21-30: NSURGE is 115, 12 lines of SURGE values, but 11 lines follow "
      "from line 14, then hydrograph 1's count (line 25): write the count of values the lines "
      "hold, 110 or a few less"},
     1, false},
    {"a parameter file ending among its SURGE values",
     [](Inputs& in) { in.parameters.resize(20); },
     {"COUNTY.100:11: columns 21-30: NSURGE is 110, 11 lines of SURGE values, but 7 lines follow "
      "from line 14 and the file ends, before the 2 hydrographs of NHYD: is the file cut short? "
      "give the rest of the values and the hydrographs"},
     1, false},
    {"a survey cut after the last distance",
     [](Inputs& in) { in.survey.back().resize(in.survey.back().size() - 8); },
     {"COUNTY.IN:117: warning: profile \"R-101\": point 34 (columns 54-60): the elevation is "
      "blank and reads as 0.00 ft: is the file cut short? give the point's elevation "
      "[blank-points]"},
     0, true},
    {"a decimal comma",
     [](Inputs& in) { in.parameters[3] = "K RATE PER HOUR         0,1000"; },
     {"COUNTY.100:4: columns 21-30: \"0,1000\" is not a number (F10.4: a number in its 10 "
      "columns with a decimal point, e.g. 8.0000): a decimal comma? write \"0.1000\""},
     1, false},
    {"a factor table separated by commas",
     [](Inputs& in) { in.factors[1] = "0.0,1.00"; },
     {"efact5.dat:2: columns 1-10: \"0.0,1.00\" is not a number (F10.0: a number in its 10 "
      "columns, e.g. 10.0): the columns are fixed, not separated by commas: see "
      "doc/efact5.dat.md"},
     1, false},
    {"a letter of two bytes in a header's text",
     [](Inputs& in) { in.survey[1].replace(8, 1, "\u00d6"); },
     {"COUNTY.IN:2: warning: columns 19-30: \"2  704512.37\" has blanks inside the number and "
      "reads as 2704512.2 (F12.3): values out of their columns? (column 9 holds \"Ö\", a "
      "letter of two bytes: it takes two columns, and the fields after it move one column) "
      "[blanks-inside]",
      "COUNTY.IN:2: warning: columns 31-42: \"5 1183420.25\" has blanks inside the number and "
      "reads as 51183420.0 (F12.3): values out of their columns? (column 9 holds \"Ö\", a "
      "letter of two bytes: it takes two columns, and the fields after it move one column) "
      "[blanks-inside]",
      "COUNTY.IN:2: warning: columns 43-49: \"0  98.5\" has blanks inside the number and reads "
      "as 98.5 (F7.2): values out of their columns? (column 9 holds \"Ö\", a letter of two "
      "bytes: it takes two columns, and the fields after it move one column) [blanks-inside]",
      "COUNTY.IN:2: warning: column 50 holds \"0\", past the end of the record (49 columns), "
      "where nothing is read (column 9 holds \"Ö\", a letter of two bytes: it takes two "
      "columns, and the fields after it move one column) [past-record]"},
     0, true},
    {"a parameter file cut inside a SURGE value",
     [](Inputs& in) { in.parameters[23].resize(19); },
     {"COUNTY.100:24: warning: columns 15-21: \"13\" reads as 1.3 (F7.1), but the line ends inside "
      "the field: is the file cut short? a number fills its field to the last column [implied-decimals]",
      "COUNTY.100:24: warning: columns 15-21: the peak storm tide of range 103 is 1.3 ft, well below "
      "the 10.08 ft peak of hydrograph 2, whose shape it scales: a digit out of place? [storm-tide]"},
     0, true},
    {"the last hydrograph counting one ordinate more than the file holds",
     [](Inputs& in) { in.parameters[65] = " 31"; },
     {"COUNTY.100:66: columns 1-3: hydrograph 2 counts 31 ordinates, but 30 ordinate lines follow it "
      "and the file ends: write 30"},
     1, false},
    {"a survey that stops short of the erosion landward",
     [](Inputs& in) {
       // R-1 without its two landward points, as the survey first stood.
       in.survey[2].replace(25, 2, "41");
       // Joins the nine coordinate lines of R-1 into one string, so that points can be removed at
       // the front and the rest moved up across the ends of the lines. This needs every line but
       // the last to be exactly 75 characters long; a blank more or less would shift all the
       // points after it.
       std::string points;
       for (int i = 4; i < 13; ++i) points += in.survey[static_cast<std::size_t>(i)];
       // Two points of 15 characters each, the first two, which lie farthest landward.
       points.erase(0, 30);
       for (int i = 4; i < 13; ++i) {
         // Cuts the string back into lines of five points. The 41 points left are 615 characters:
         // eight lines of 75 and a last one of 15. There are still nine lines, so the next profile
         // keeps its line numbers; had fewer points remained, substr could start past the end and
         // throw.
         in.survey[static_cast<std::size_t>(i)] = points.substr(75 * static_cast<std::size_t>(i - 4), 75);
       }
     },
     {kSurveyEnd}, 0, true},
    {"a hydrograph given in per cent of its peak",
     [](Inputs& in) {
       // Only its shape scales the storm tide: nothing to say.
       for (int i = 25; i < 65; ++i) {
         // A reference, because the line is edited in place.
         std::string& l = in.parameters[static_cast<std::size_t>(i)];
         char buf[16];
         // Takes what follows column 10, divides it by the peak of 9.84 and prints it as per cent
         // in the same ten columns: the peak becomes 100.00, and the last ordinate, 1.48, becomes
         // 15.04. The ratio of each ordinate to the peak is unchanged but for rounding, and no
         // message is expected even though the figures look far too high for feet.
         std::snprintf(buf, sizeof buf, "%10.2f", std::stod(l.substr(10)) / 9.84 * 100.0);
         l.replace(10, 10, buf);
       }
     },
     {}, 0, true},
    {"an ordinate shifted one column, a spike of the hydrograph",
     [](Inputs& in) { in.parameters[40] = " " + in.parameters[40]; },
     {"COUNTY.100:41: warning: columns 11-20: \"6      6.0\" has blanks inside the number and reads "
      "as 66.0 (F10.2): values out of their columns? [blanks-inside]",
      "COUNTY.100:41: warning: column 21 holds \"9\", past the end of the record (20 columns), where "
      "nothing is read [past-record]"},
     0, true},
    {"a profile's two header lines swapped",
     [](Inputs& in) { std::swap(in.survey[13], in.survey[14]); },
     {"COUNTY.IN:14: warning: columns 17-18: \"OF\" is not an integer (I2: a whole number in its 2 "
      "columns, e.g. 12): not a profile header, so the survey ends here after 1 profile; this line "
      "and the 103 after it that hold more than blanks are not read; it reads as a profile's second "
      "header line and the next as a first: are the two header lines of the profile swapped? the "
      "line with the range name comes first [survey-end]"},
     0, false},  // one profile: the report has no totals
    {"a blank line between two profiles",
     [](Inputs& in) { in.survey.insert(in.survey.begin() + 13, ""); },
     {"COUNTY.IN:14: warning: a blank line where a profile's first header line should stand: it is "
      "read as a profile without a name, and the lines after it as its headers, out of step: delete "
      "the blank line [blank-header]",
      "COUNTY.IN:15: columns 25-27: \"60.\" is not an integer (I3: a whole number in its 3 columns, "
      "e.g. 12)"},
     1, false},
    {"two counties' surveys joined in one file",
     [](Inputs& in) { in.survey_tail = joined(in.survey); },
     {"COUNTY.IN:118: warning: columns 17-18: \"TY\" is not an integer (I2: a whole number in its 2 "
      "columns, e.g. 12): not a profile header, so the survey ends here after 10 profiles; this line "
      "and the 116 after it that hold more than blanks are not read; the next line reads as a "
      "profile's first header line: is this the county-code line of another county's survey joined "
      "on? each county is a folder of its own [survey-end]"},
     0, true},
    {"blank lines at the end of the survey",
     [](Inputs& in) { in.survey_tail = "\n   \n\r\n"; },
     {}, 0, true},
    {"a byte-order mark before the survey",
     [](Inputs& in) { in.survey[0] = "\xEF\xBB\xBF" + in.survey[0]; },
     {"COUNTY.IN:1: warning: the file starts with a UTF-8 byte-order mark; it is skipped, and the "
      "columns counted from the character after it [byte-order-mark]"},
     0, true},
};

// Runs each case through a check, a run and a strict run in the same folder. The order matters:
// the check comes first because the test then asserts that no report exists, and the run after it
// writes one. The expected text is built once from the case and adapted to each: the check may say
// more after an error, while the run adds a note to it.
TEST(BrokenInputsTest, EachMistakeIsNamedWithItsFileLineAndCause) {
  for (const Case& k : kCases) {
    // Names the case in every failure below, as all of them share the same lines of code.
    SCOPED_TRACE(k.what);
    Inputs in;
    k.change(in);
    // A new folder for each case, so that no output of an earlier one can be taken for this one's.
    ScratchCounty c;
    // The tail goes after the last newline of the survey and is not given one of its own.
    c.write_inputs(joined(in.survey) + in.survey_tail, joined(in.parameters), joined(in.factors));
    std::string expected;
    // Puts the folder in front of the file name with which each message starts; the table leaves
    // it out because it differs from case to case.
    for (const std::string& m : k.messages) expected += "dune-erosion: " + c.name(m) + "\n";
    // A message that points at another file names it as it names its own.
    for (std::size_t at = 0; (at = expected.find("(COUNTY.100:", at)) != std::string::npos;) {
      // Replaces the ten characters of the name and keeps the parenthesis before it. What stands
      // there afterwards no longer matches the search text, so the loop ends once the last mention
      // has been replaced.
      expected.replace(at + 1, 10, c.name("COUNTY.100"));
      at += c.name("COUNTY.100").size();
    }
    // A check also advises on the county's rate of response (K = 0.1, DT = 1):
    // advice on the model, not a mistake in the input.
    const CountyOutcome checked = check_county(c.dir());
    std::string problems;
    // Drops the advice line by the formula it contains and keeps all the others in their order, so
    // any other unexpected message still fails the comparison.
    for (const std::string& line : lines_of(checked.messages)) {
      if (line.find("RFAC = 1 - exp(-K*DT)") == std::string::npos) problems += line + "\n";
    }
    EXPECT_EQ(checked.status, k.status);
    if (k.status == 0) {
      // With status 0 the text must match in full, which also proves that a case with an empty
      // list gets no message at all.
      EXPECT_EQ(problems, expected);
    } else {
      // A check reads on after the error that stops a run, and reports what follows too.
      EXPECT_EQ(problems.rfind(expected, 0), 0u) << problems;
    }
    // A check must leave no report behind. This can be asserted only here, before the run below
    // creates the file.
    EXPECT_FALSE(c.exists("COUNTY.dn1"));
    // Writes the reports into the same folder and keeps its messages for c.err().
    EXPECT_EQ(c.run(), k.status);
    // A run that fails says where its records are.
    std::string run_expected;
    for (const std::string& line : lines_of(expected)) {
      // A line without ": warning: " is taken as the error. The note goes on that line, before its
      // newline; the warnings printed ahead of it stay as they are.
      const bool error = line.find(": warning: ") == std::string::npos;
      run_expected += line + (error ? c.partial_note() : "") + "\n";
    }
    // An exact comparison even for a failing case, unlike the check: the run stops at its error,
    // so nothing may follow. The messages are not filtered either, so the advice on the rate of
    // response must not appear in a run.
    EXPECT_EQ(c.err(), run_expected);
    // Compares two truths, so the totals must be missing where `totals` is false just as they must
    // be there where it is true.
    EXPECT_EQ(c.read("COUNTY.dn1").find("TOTALS FOR ALL PROFILES") != std::string::npos, k.totals);
    // --strict fails every mistake, and lets a county without a message pass.
    std::ostringstream out, err;
    // The other options keep their defaults. The two streams only take up the text; what counts
    // here is the status.
    BatchOptions strict;
    strict.strict.on = true;
    // Warnings that leave the plain run at 0 must give 1 here. Only the cases with an empty list,
    // such as the hydrograph in per cent, show that strictness does not fail a county that has
    // nothing to report.
    EXPECT_EQ(run_counties({c.dir()}, strict, out, err), k.messages.empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace dune::testing
