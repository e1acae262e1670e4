#include "transforms/leading_commas.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/checks.h"

namespace transforms {
namespace {

// Test lines are written with '_' for each blank, so that trailing blanks
// show.
std::string Line(std::string text) { return testkit::WithBlanks(std::move(text)); }

struct CommaCase {
  const char* line;
  const char* inserted;  // after InsertLeadingCommas
  const char* deleted;   // after DeleteLeadingCommas
};

TEST(LeadingCommasTest, InsertionAndDeletionOfEveryCase) {
  const CommaCase cases[] = {
      {"2_PLAC_London", "2_PLAC_,,,London", "2_PLAC_London"},
      {"2_PLAC_Christchurch,New_Zealand", "2_PLAC_,,Christchurch,New_Zealand",
       "2_PLAC_Christchurch,New_Zealand"},
      {"2_PLAC_a,b,c", "2_PLAC_,a,b,c", "2_PLAC_a,b,c"},
      {"2_PLAC_a,b,c,d", "2_PLAC_a,b,c,d", "2_PLAC_a,b,c,d"},
      // The comma at the end is never counted.
      {"2_PLAC_a,b,", "2_PLAC_,,a,b,", "2_PLAC_a,b,"},
      {"2_PLAC_,,,", "2_PLAC_,,,,", "2_PLAC____"},
      {"2_PLAC_,London", "2_PLAC_,,,London", "2_PLAC_London_"},
      {"2_PLAC_,,,London", "2_PLAC_,,,London", "2_PLAC_London___"},
      // One run of commas, then one run of blanks, and no more.
      {"2_PLAC_,_,_X", "2_PLAC_,,_,_X", "2_PLAC_,_X__"},
      {"2_PLAC_,_,_,_England", "2_PLAC_,_,_,_England", "2_PLAC_,_,_England__"},
      {"2_PLAC_,,__Kent,_England", "2_PLAC_,,__Kent,_England", "2_PLAC_Kent,_England____"},
      {"2_PLAC___Frampton_on_Severn", "2_PLAC_,,,__Frampton_on_Severn",
       "2_PLAC_Frampton_on_Severn__"},
      // Only commas and blanks: the blank run ends with blanks alone left.
      {"2_PLAC_,", "2_PLAC_,,,,", "2_PLAC__"},
      {"2_PLAC_,__", "2_PLAC_,,,__", "2_PLAC____"},
      {"2_PLAC____", "2_PLAC_,,,___", "2_PLAC____"},
      // Commas far into a long line count as well.
      {"2_PLAC_Saint_Mary_Magdalene_Parish_Church_Stratford_upon_Avon_Warwickshire,England,UK",
       "2_PLAC_,Saint_Mary_Magdalene_Parish_Church_Stratford_upon_Avon_Warwickshire,England,UK",
       "2_PLAC_Saint_Mary_Magdalene_Parish_Church_Stratford_upon_Avon_Warwickshire,England,UK"},
      // Commas in columns 1 to 7 are not counted.
      {"2,PLAC,a", "2,PLAC,,,,a", "2,PLAC,a"},
      // The head alone (7 characters) gets three commas; no column 8 to
      // delete from.
      {"2_PLAC_", "2_PLAC_,,,", "2_PLAC_"},
      {"2_PLAC", "2_PLAC", "2_PLAC"},
      {"", "", ""},
  };
  for (const CommaCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::string inserted = Line(c.line);
    InsertLeadingCommas(inserted);
    EXPECT_EQ(inserted, Line(c.inserted));
    std::string deleted = Line(c.line);
    DeleteLeadingCommas(deleted);
    EXPECT_EQ(deleted, Line(c.deleted));
  }
}

TEST(LeadingCommasTest, InsertionThenDeletionLeavesTheLineLonger) {
  std::string line = Line("2_PLAC_London");
  InsertLeadingCommas(line);
  DeleteLeadingCommas(line);
  EXPECT_EQ(line, Line("2_PLAC_London___"));
}

TEST(LeadingCommasTest, SecondDeletionRemovesTheCommaTheFirstLeft) {
  std::string line = Line("2_PLAC_,_,_X");
  DeleteLeadingCommas(line);
  DeleteLeadingCommas(line);
  EXPECT_EQ(line, Line("2_PLAC_X____"));
}

TEST(LeadingCommasTest, HeadIsNeverLookedAt) {
  // Whatever the first seven characters are, only the text behind them counts.
  std::string inserted = "xxxxxxxa";
  InsertLeadingCommas(inserted);
  EXPECT_EQ(inserted, "xxxxxxx,,,a");
  std::string deleted = ",,,,,,,,x";
  DeleteLeadingCommas(deleted);
  EXPECT_EQ(deleted, ",,,,,,,x ");
}

}  // namespace
}  // namespace transforms
