#include "transforms/date_qualifiers.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/checks.h"

namespace transforms {
namespace {

// Test lines are written with '_' for each blank, so that trailing blanks
// show.
std::string Line(std::string text) { return testkit::WithBlanks(std::move(text)); }

struct DateCase {
  const char* line;
  const char* rewritten;
};

TEST(DateQualifiersTest, RewriteOfEveryCase) {
  const DateCase cases[] = {
      {"2_DATE_PRE-1850", "2_DATE_BEF_1850"},
      {"2_DATE_pre_1850", "2_DATE_BEF_1850"},
      {"2_DATE_Circa_1850", "2_DATE_ABT___1850"},
      {"2_DATE_cIrCa_1850", "2_DATE_ABT___1850"},
      {"2_DATE_Pre-1850", "2_DATE_BEF_1850"},
      // Only the first of each; "PRE-" and "PRE " are separate steps.
      {"2_DATE_PRE-1850_PRE-1860", "2_DATE_BEF_1850_PRE-1860"},
      {"2_DATE_PRE-1850_PRE_1860", "2_DATE_BEF_1850_BEF_1860"},
      {"2_DATE_PRE_1850_PRE-1860", "2_DATE_BEF_1850_BEF_1860"},
      {"2_DATE_CIRCA_1850_CIRCA", "2_DATE_ABT___1850_CIRCA"},
      {"2_DATE_PRE-1850_circa_1860", "2_DATE_BEF_1850_ABT___1860"},
      {"2_DATE_CIRCA", "2_DATE_ABT__"},
      {"2_DATE_ABT_1850", "2_DATE_ABT_1850"},
      {"2_DATE_12_MAR_1850", "2_DATE_12_MAR_1850"},
      // "PRE" followed by anything else is no qualifier.
      {"2_DATE_PRE1850", "2_DATE_PRE1850"},
      {"2_DATE_PRE", "2_DATE_PRE"},
      // Anywhere in the line, inside a word too.
      {"2_DATE_EMPRE_1850", "2_DATE_EMBEF_1850"},
      {"PRE-_DATE_1850", "BEF__DATE_1850"},
      {"", ""},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = Line(c.line);
    RewriteDateQualifiers(line);
    EXPECT_EQ(line, Line(c.rewritten));
  }
}

}  // namespace
}  // namespace transforms
