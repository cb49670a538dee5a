// The figures and flags of a profile on grids made by hand, whose answers
// can be worked out on paper.
#include "results/flags.h"
#include "results/profile_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace dune {
namespace {

// A profile whose contours stand from `top` ft down, one foot apart, at
// XPRE = `x0` + 10 ft per foot of fall (a 1 on 10 face) before the storm;
// the initial profile is that face, the survey its two ends.
struct Beach {
  std::unique_ptr<WorkingGrid> g = std::make_unique<WorkingGrid>();
  std::unique_ptr<SurveyedProfile> survey = std::make_unique<SurveyedProfile>();
  StormSeries series;

  Beach(int top, int bottom, double x0 = 100.0) {
    g->IDUNE = top;
    g->NELM = top - bottom + 1;
    for (int J = 1; J <= g->NELM; ++J) {
      g->HA(J) = static_cast<float>(J - 1 - top);
      g->XPRE(J) = static_cast<float>(x0 + 10.0 * (J - 1));
      g->XA(J) = g->XPRE(J);
      g->XINIT(J) = g->XPRE(J);
      g->HINIT(J) = -g->HA(J);
    }
    g->NINIT = g->NELM;
    survey->header.NPA = 2;
    survey->XIN(1) = static_cast<float>(x0 - 50.0);
    survey->HIN(1) = static_cast<float>(top);
    survey->XIN(2) = static_cast<float>(x0 + 10.0 * (g->NELM - 1));
    survey->HIN(2) = static_cast<float>(bottom);
    series.NT = 10;
    series.WTL = 9.0;
  }
  // Contour J (1 at the top) moved `dx` ft, seaward positive.
  void move(int J, double dx) { g->XA(J) = static_cast<float>(g->XPRE(J) + dx); }
  ProfileFigures figures(int ITOP = 1, double VOLE = 1.0) const {
    return profile_figures(*survey, *g, series, VOLE, ITOP);
  }
};

// A dune face of +10 to 0 ft retreating 20 ft, and the sand laid down from
// -1 to -5 ft, each contour 10 ft seaward: 11 x 20 ft² eroded, 5 x 10 ft²
// deposited.
TEST(ProfileFiguresTest, APlanarFaceRetreatingAKnownDistance) {
  Beach b(10, -8);
  for (int J = 1; J <= 11; ++J) b.move(J, -20.0);
  for (int J = 12; J <= 16; ++J) b.move(J, 10.0);
  const ProfileFigures f = b.figures();
  EXPECT_DOUBLE_EQ(f.gross_eroded_cy_per_ft, 220.0 / 27.0);
  EXPECT_EQ(f.eroded_below_cy_per_ft, 0.0);
  EXPECT_DOUBLE_EQ(f.deposited_cy_per_ft, 50.0 / 27.0);
  EXPECT_DOUBLE_EQ(f.residual_cy_per_ft, 170.0 / 27.0);
  ASSERT_TRUE(f.limit.found);
  EXPECT_EQ(f.limit.x_ft, 80.0);  // the crest contour, from 100 to 80 ft
  EXPECT_EQ(f.limit.z_ft, 10.0);
  for (const Retreat& r : {f.plus8, f.crest, f.msl}) {
    EXPECT_EQ(r.kind, Retreat::Kind::Moved);
    EXPECT_EQ(r.landward_ft, 20.0);
  }
  EXPECT_EQ(f.crest_ft, 10.0);
  EXPECT_EQ(f.flags.cut_through_down_to, 0);
}

// The sand balance of a planar face, worked by hand: +4 to +1 ft retreat
// 10 ft each (40 ft²) and the datum contour 6 ft, above the datum 46 ft²;
// -1 and -2 ft retreat 4 and 2 ft, below it 6 ft²; -3 and -4 ft advance
// 8 ft each, 16 ft² laid down; the residual 46 + 6 - 16 = 36 ft², sand the
// profile lost below the first contour that advanced.
TEST(ProfileFiguresTest, TheSandBalanceOfAPlanarFace) {
  Beach b(4, -6);
  for (int J = 1; J <= 4; ++J) b.move(J, -10.0);
  b.move(5, -6.0);
  b.move(6, -4.0);
  b.move(7, -2.0);
  b.move(8, 8.0);
  b.move(9, 8.0);
  const ProfileFigures f = b.figures();
  EXPECT_DOUBLE_EQ(f.gross_eroded_cy_per_ft, 46.0 / 27.0);
  EXPECT_DOUBLE_EQ(f.eroded_below_cy_per_ft, 6.0 / 27.0);
  EXPECT_DOUBLE_EQ(f.deposited_cy_per_ft, 16.0 / 27.0);
  EXPECT_DOUBLE_EQ(f.residual_cy_per_ft, 36.0 / 27.0);
  EXPECT_EQ(balance_text(f),
            "eroded above the datum 1.70 + below it 0.22 \u2212 deposited 0.59 = residual 1.33");
  EXPECT_NE(residual_reason(f).find("the erosion below the first contour that advanced"), std::string::npos);

  // Balanced: the deposit equals the erosion, no reason to give.
  b.move(8, 26.0);
  b.move(9, 26.0);
  EXPECT_EQ(b.figures().residual_cy_per_ft, 0.0);
  EXPECT_EQ(residual_reason(b.figures()), "");
  // Nothing laid down: the balance had nothing to scale.
  b.move(8, 0.0);
  b.move(9, 0.0);
  EXPECT_NE(residual_reason(b.figures()).find("nothing laid down"), std::string::npos);
}

TEST(ProfileFiguresTest, MovementInWords) {
  const struct {
    double landward_ft;
    const char* text;
  } cases[] = {{118.77, "retreated 118.8 ft"},
               {-112.77, "advanced 112.8 ft seaward"},
               {0.0, "did not move"}};
  for (const auto& c : cases) EXPECT_EQ(movement_text(c.landward_ft), c.text);
}

// A contour above the datum that moved seaward is a deposit, and the
// erosion of the contours below it still counts (the report's volume stops
// at it).
TEST(ProfileFiguresTest, ASeawardContourAboveTheDatumIsADepositNotAnEnd) {
  Beach b(4, -2);
  b.move(1, -30.0);
  b.move(2, 5.0);
  b.move(3, -12.0);
  const ProfileFigures f = b.figures();
  EXPECT_DOUBLE_EQ(f.gross_eroded_cy_per_ft, 42.0 / 27.0);
  EXPECT_DOUBLE_EQ(f.deposited_cy_per_ft, 5.0 / 27.0);
  EXPECT_EQ(f.limit.x_ft, 70.0);
  EXPECT_EQ(f.limit.contour, 1);
}

// A dune of +14 ft with a landward face cut through down to +12 ft
// (contours 1 to 3 gone): each has lost its width from landward to seaward
// face, and the erosion limit is where it reaches farthest landward.
TEST(ProfileFiguresTest, ADuneCutThrough) {
  struct Case {
    double top_standing_move;  // contour 4's move, seaward positive
    double limit_x, limit_z;
  } cases[] = {
      {-5.0, 60.0, 12.0},   // the lowest cut-through contour's landward face
      {-80.0, 50.0, 11.0},  // contour 4, carried behind that face
  };
  for (const Case& c : cases) {
    Beach b(14, -25);
    b.survey->XIN(1) = 0.0f;  // surveyed from the monument, well landward of the dune
    b.g->NDUNE = 4;
    for (int J = 1; J <= 4; ++J) b.g->XLAND(J) = static_cast<float>(90.0 - 10.0 * J);
    b.move(4, c.top_standing_move);
    const ProfileFigures f = b.figures(4);
    // Widths lost: 100-80, 110-70, 120-60 and contour 4's recession.
    EXPECT_DOUBLE_EQ(f.gross_eroded_cy_per_ft, (20.0 + 40.0 + 60.0 - c.top_standing_move) / 27.0);
    EXPECT_EQ(f.limit.x_ft, c.limit_x);
    EXPECT_EQ(f.limit.z_ft, c.limit_z);
    EXPECT_EQ(f.eroded_below_cy_per_ft, 0.0);
    EXPECT_DOUBLE_EQ(f.residual_cy_per_ft, f.gross_eroded_cy_per_ft);
    EXPECT_EQ(f.flags.cut_through_down_to, 3);
    EXPECT_EQ(flag_texts(f, 9.0),
              (std::vector<FlagText>{{"cut-through", "cut through down to +12 ft"}}));
    EXPECT_EQ(f.crest.kind, Retreat::Kind::CutThrough);
    EXPECT_EQ(f.plus8.kind, Retreat::Kind::Moved);
    EXPECT_EQ(f.plus8.landward_ft, 0.0);
    EXPECT_EQ(f.msl.kind, Retreat::Kind::Moved);
  }
}

// A cut dune whose deposit, as the model's balance scales it, is more than
// the dune lost: 120 ft² cut through, contour 4 back 10 ft, 6 contours
// below the datum 30 ft forward each (180 ft²): the residual is -50 ft²,
// and its cause is named.
TEST(ProfileFiguresTest, TheSandBalanceOfACutDune) {
  Beach b(14, -25);
  b.survey->XIN(1) = 0.0f;
  b.g->NDUNE = 4;
  for (int J = 1; J <= 4; ++J) b.g->XLAND(J) = static_cast<float>(90.0 - 10.0 * J);
  b.move(4, -10.0);
  for (int J = 16; J <= 21; ++J) b.move(J, 30.0);  // -1 to -6 ft
  const ProfileFigures f = b.figures(4);
  EXPECT_DOUBLE_EQ(f.gross_eroded_cy_per_ft, 130.0 / 27.0);
  EXPECT_EQ(f.eroded_below_cy_per_ft, 0.0);
  EXPECT_DOUBLE_EQ(f.deposited_cy_per_ft, 180.0 / 27.0);
  EXPECT_DOUBLE_EQ(f.residual_cy_per_ft, -50.0 / 27.0);
  EXPECT_NE(residual_reason(f).find("contours cut through"), std::string::npos);
}

// Nothing moved: no limit, no areas; a crest below +8 ft has no +8 ft
// retreat.
TEST(ProfileFiguresTest, NothingMoved) {
  Beach b(6, -3);
  const ProfileFigures f = b.figures();
  EXPECT_FALSE(f.limit.found);
  EXPECT_EQ(f.gross_eroded_cy_per_ft, 0.0);
  EXPECT_EQ(f.deposited_cy_per_ft, 0.0);
  EXPECT_EQ(f.plus8.kind, Retreat::Kind::None);
  EXPECT_EQ(f.msl.landward_ft, 0.0);
}

// The retreat of a contour by its elevation: cut through above the highest
// standing contour, none where the grid has no such contour.
TEST(ProfileFiguresTest, RetreatOfAContour) {
  Beach b(9, 7);  // contours at +9, +8 and +7 ft
  for (int J = 1; J <= 3; ++J) b.move(J, -10.5 * J);
  using Kind = Retreat::Kind;
  const struct {
    int ITOP;
    float elevation;
    Kind kind;
    double feet;
  } cases[] = {
      {1, 8.0f, Kind::Moved, 21.0}, {2, 8.0f, Kind::Moved, 21.0}, {3, 8.0f, Kind::CutThrough, 0.0},
      {1, 0.0f, Kind::None, 0.0},   {1, 7.0f, Kind::Moved, 31.5},
  };
  for (const auto& c : cases) {
    const Retreat r = retreat_at(*b.g, c.ITOP, c.elevation);
    EXPECT_EQ(r.kind, c.kind) << c.ITOP << " " << c.elevation;
    EXPECT_EQ(r.landward_ft, c.feet) << c.ITOP << " " << c.elevation;
  }
}

// One profile of the flag tables: a storm, a volume, a survey and how far
// its top contour moved.
struct FlagCase {
  double WTL;
  int NT;
  double VOLE;
  float survey_low;
  double landward_move;  // of contour 1, seaward positive
  float crest = 10.0f;   // the highest surveyed point
};

// The beach of +10 to -25 ft, surveyed from 50 ft, under the case.
Beach beach_under(const FlagCase& c) {
  Beach b(10, -25);
  b.series.WTL = c.WTL;
  b.series.NT = c.NT;
  b.survey->HIN(2) = c.survey_low;
  b.survey->HIN(1) = c.crest;
  b.move(1, c.landward_move);
  return b;
}

TEST(ProfileFiguresTest, Flags) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    FlagCase profile;
    ProfileFlags expected;
  } cases[] = {
      {"plain", {9.0, 10, 1.0, -25.0f, -10.0}, {}},
      {"overtopped", {10.5, 10, 1.0, -25.0f, -10.0}, {.overtopped = true}},
      {"tide at the crest", {10.0, 10, 1.0, -25.0f, -10.0}, {}},
      {"no storm step", {9.0, 0, 0.0, -25.0f, 0.0}, {.no_storm = true}},
      {"no storm tide", {0.0, 10, 0.0, -25.0f, 0.0}, {.no_storm = true}},
      {"no storm, yet contours moved", {0.0, 0, 0.4, -25.0f, -1.0},
       {.no_storm = true, .moved_without_storm = true}},
      {"NaN volume", {9.0, 10, nan, -25.0f, -10.0}, {.volume_invalid = true}},
      {"negative volume", {9.0, 10, -0.5, -25.0f, -10.0}, {.volume_invalid = true}},
      {"shallow survey", {9.0, 10, 1.0, -12.4f, -10.0}, {.shallow_survey = true}},
      {"survey to -20 ft", {9.0, 10, 1.0, -20.0f, -10.0}, {}},
      {"erosion 5 ft from the survey's end", {9.0, 10, 1.0, -25.0f, -45.0},
       {.erosion_at_survey_end = true}},
      {"erosion 6 ft from the survey's end", {9.0, 10, 1.0, -25.0f, -44.0}, {}},
      {"erosion landward of the survey's start", {9.0, 10, 1.0, -25.0f, -60.0},
       {.erosion_at_survey_end = true}},
      // The crest between two contours: the survey's, not the top contour's, is overtopped.
      {"tide below a crest between contours", {10.5, 10, 1.0, -25.0f, -10.0, 10.6f}, {}},
      {"tide above a crest between contours", {10.7, 10, 1.0, -25.0f, -10.0, 10.6f}, {.overtopped = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Beach b = beach_under(c.profile);
    const double VOLE = c.profile.VOLE;
    const ProfileFlags f = b.figures(1, VOLE).flags;
    EXPECT_EQ(f.overtopped, c.expected.overtopped);
    EXPECT_EQ(f.cut_through_down_to, 0);
    EXPECT_EQ(f.erosion_at_survey_end, c.expected.erosion_at_survey_end);
    EXPECT_EQ(f.shallow_survey, c.expected.shallow_survey);
    EXPECT_EQ(f.no_storm, c.expected.no_storm);
    EXPECT_EQ(f.moved_without_storm, c.expected.moved_without_storm);
    EXPECT_EQ(f.volume_invalid, c.expected.volume_invalid);
    EXPECT_EQ(severe_flag_texts(b.figures(1, VOLE)).size(),
              (c.expected.erosion_at_survey_end ? 1u : 0u));
  }
}

// What a reader is told of the flags at their edges.
TEST(ProfileFiguresTest, FlagTextsAtTheirEdges) {
  const FlagKind& survey_end =
      *std::find_if(kFlagKinds.begin(), kFlagKinds.end(),
                    [](const FlagKind& k) { return k.column == std::string_view("erosion_at_survey_end"); });
  Beach landward(10, -25);  // survey from 50 ft
  landward.move(1, -60.0);  // to 40 ft: 10 ft landward of the survey's first point
  EXPECT_EQ(severe_flag_texts(landward.figures()),
            std::vector<std::string>{"the erosion reaches past the landward end of the survey, 10.0 ft landward "
                                     "of its first point: the survey, not the storm, may limit the result"});
  // The badge and the chart's figure say it in words, never as a negative distance.
  EXPECT_EQ(flag_texts(landward.figures(), landward.series.WTL),
            (std::vector<FlagText>{
                {"survey-end", "eroded past the landward end of the survey, 10.0 ft beyond it"}}));
  EXPECT_EQ(survey_end.figure(landward.figures(), 0.0), "10.0 past");
  Beach near(10, -25);
  near.move(1, -47.0);  // to 53 ft
  EXPECT_EQ(severe_flag_texts(near.figures()),
            std::vector<std::string>{"the erosion reaches 3.0 ft from the landward end of the survey: the survey, "
                                     "not the storm, may limit the result"});
  EXPECT_EQ(flag_texts(near.figures(), near.series.WTL),
            (std::vector<FlagText>{{"survey-end", "eroded to 3.0 ft from the landward end of the survey"}}));
  EXPECT_EQ(survey_end.figure(near.figures(), 0.0), "3.0");
  // A profile without a surveyed point is neither overtopped nor surveyed
  // "to +inf ft only": it has no crest and no depth.
  Beach none(10, -25);
  none.survey->header.NPA = 0;
  EXPECT_EQ(flag_texts(none.figures(), 9.0), std::vector<FlagText>{});
  Beach crest(10, -25);
  crest.survey->HIN(1) = 10.6f;
  crest.series.WTL = 10.7;
  EXPECT_EQ(flag_texts(crest.figures(), crest.series.WTL),
            (std::vector<FlagText>{{"overtopped", "overtopped by 0.1 ft"}}));
}

// Each flag as the plots and the page tell it, by its badge's key, and in
// their order: what makes the result no result first, then the table's.
TEST(ProfileFiguresTest, EachFlagsTextInItsPlace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    FlagCase profile;
    std::vector<FlagText> texts;
  } cases[] = {
      {"none", {9.0, 10, 1.0, -25.0f, -10.0}, {}},
      {"overtopped and shallow", {10.5, 10, 1.0, -12.4f, -10.0},
       {{"overtopped", "overtopped by 0.5 ft"}, {"shallow-survey", "surveyed to \u221212.4 ft only"}}},
      {"to the survey's end", {9.0, 10, 1.0, -25.0f, -47.0},
       {{"survey-end", "eroded to 3.0 ft from the landward end of the survey"}}},
      {"no storm", {0.0, 10, 0.0, -25.0f, 0.0}, {{"no-storm", "no storm"}}},
      {"no storm, yet moved", {0.0, 0, 0.4, -25.0f, -1.0}, {{"no-storm", std::string(kMovedWithoutStorm)}}},
      // Storm steps without a storm tide: they run at 0 ft, and move contours themselves.
      {"no storm tide, yet moved", {0.0, 10, 0.4, -25.0f, -1.0},
       {{"no-storm", std::string(kMovedWithoutStormTide)}}},
      // The volume first, whatever else the profile carries.
      {"NaN volume, overtopped", {10.5, 10, nan, -25.0f, -10.0},
       {{"invalid", "volume NaN or negative"}, {"overtopped", "overtopped by 0.5 ft"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Beach b = beach_under(c.profile);
    EXPECT_EQ(flag_texts(b.figures(1, c.profile.VOLE), c.profile.WTL), c.texts);
  }
}

}  // namespace
}  // namespace dune
