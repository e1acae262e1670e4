/*
 * Runs one table of place lines through both the plain and the counting form of the split, each on
 * its own copy, since both write into the line they are given. The plain form's result is checked
 * against the table and then serves as the reference for the counting form. The expected comma
 * count is taken afresh from the finished line, so the table needs no column for it.
 */
#include "transforms/long_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "testkit/checks.h"

namespace transforms {
namespace {

// Test lines are written with '_' for each blank, so that trailing blanks
// show.
std::string Line(std::string text) { return testkit::WithBlanks(std::move(text)); }

// One row of the table; both texts have '_' for blanks and must go through Line before use.
struct SplitCase {
  // Shown with a failure of this row, through SCOPED_TRACE.
  const char* why;
  const char* line;
  // As long as `line`, and equal to it where nothing may be cut.
  const char* split;
};

TEST(LongNamesTest, SplitOfEveryCase) {
  // In the row with 18 characters, the part fills columns 8 to 25 and has blanks at 16 and 19. The
  // search covers columns 9 to 24, so the leftmost blank, at 16, becomes the comma.
  const SplitCase cases[] = {
      {"cut once, then three commas end the scan",
       "2_PLAC_Frampton_on_Severn,_Gloucestershire,_England",
       "2_PLAC_Frampton,on_Severn,_Gloucestershire,_England"},
      {"no commas: two cuts, the rest is short", "2_PLAC_Newport_Pagnell_Buckinghamshire_England",
       "2_PLAC_Newport_Pagnell,Buckinghamshire,England"},
      {"no commas: three cuts", "2_PLAC_Stratford_upon_Avon_Warwickshire_England",
       "2_PLAC_Stratford,upon_Avon,Warwickshire,England"},
      {"three commas: unchanged however long the parts",
       "2_PLAC_Frampton_on_Severn_Gloucester,a,b,c", "2_PLAC_Frampton_on_Severn_Gloucester,a,b,c"},
      {"the blank after a comma belongs to the part", "2_PLAC_Frampton,_Gloucestershires,_England",
       "2_PLAC_Frampton,,Gloucestershires,_England"},
      {"trailing blanks belong to the last part", "2_PLAC_Frampton_on_Sev___",
       "2_PLAC_Frampton,on_Sev___"},
      {"a long word without blank ends the scan, the cut before it stays",
       "2_PLAC_Abc_Defghijklmnopqrstuvw_Xyz", "2_PLAC_Abc_Defghijklmnopqrstuvw,Xyz"},
      {"column 8 is never examined: 17 characters stay whole", "2_PLAC_Abcdefgh_ijklmnop",
       "2_PLAC_Abcdefgh_ijklmnop"},
      {"18 characters are cut", "2_PLAC_Frampton_on_Severn", "2_PLAC_Frampton,on_Severn"},
      {"a blank at column 8 never becomes a comma", "2_PLAC__bcdefghijklmnopq",
       "2_PLAC__bcdefghijklmnopq"},
      {"a comma in the last column is not counted but is passed by the scan",
       "2_PLAC_Frampton_on_Severn,a,", "2_PLAC_Frampton,on_Severn,a,"},
      {"two commas before: at most one more", "2_PLAC_Aaaa_Bbbb_Cccc_Dddd_Eeee,b,c",
       "2_PLAC_Aaaa_Bbbb,Cccc_Dddd_Eeee,b,c"},
      {"a 17th character that is a blank is cut itself", "2_PLAC_Abcd_Efghijklmnopqrst",
       "2_PLAC_Abcd,Efghijklmnopqrst"},
      {"a blank only at the part's last character is no usable blank",
       "2_PLAC_Abcdefghijklmnopqrst_", "2_PLAC_Abcdefghijklmnopqrst_"},
      {"a line past 71 columns: three cuts and the scan ends",
       "2_PLAC_Saint_Mary_Magdalene_Parish_Church_Stratford_upon_Avon_Warwickshire_England",
       "2_PLAC_Saint_Mary_Magdalene_Parish_Church_Stratford,upon_Avon,Warwickshire,England"},
      {"three cuts before the scan reaches the two commas on the left",
       "2_PLAC_Ab,Cd,Ef_Gh_Ij_Kl_Mn_Op_Qr_St_Uv_Wx_Yz_Ab_Cd_Ef_Gh_Ij_Kl_Mn_Op_Qr_St_Uv",
       "2_PLAC_Ab,Cd,Ef_Gh_Ij_Kl_Mn_Op_Qr,St_Uv_Wx_Yz_Ab,Cd_Ef_Gh_Ij_Kl,Mn_Op_Qr_St_Uv"},
      {"short line", "2_PLAC_a_b", "2_PLAC_a_b"},
      {"head only", "2_PLAC_", "2_PLAC_"},
      {"empty", "", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::string line = Line(c.line);
    SplitLongNames(line);
    EXPECT_EQ(line, Line(c.split));
    // The counting form gives the same line, and the commas of columns 8 to
    // the next-to-last one after the split.
    std::string counted = Line(c.line);
    const SplitOutcome outcome = SplitLongNamesCounting(counted);
    EXPECT_EQ(counted, line);
    // A cut always changes a blank into a comma, so the flag must agree with whether the text
    // changed.
    EXPECT_EQ(outcome.cut, line != Line(c.line));
    // Column 8 is index 7, and the length size - 8 leaves out the last column: 28 characters give
    // indexes 7 to 26. The guard is needed because substr(7) throws on the empty line.
    const std::string_view columns =
        line.size() > 8 ? std::string_view(line).substr(7, line.size() - 8) : "";
    EXPECT_EQ(outcome.commas,
              static_cast<std::size_t>(std::count(columns.begin(), columns.end(), ',')));
  }
}

}  // namespace
}  // namespace transforms
