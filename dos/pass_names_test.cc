/*
 * Checks the spelling of the names with tables of plain strings, so no file is touched. The first
 * table drives the case rule alone; the second runs it through the functions that name the copy,
 * the kept original and the renamed copy.
 */
#include "dos/pass_names.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(InCaseOfTest, EachLetterTakesTheCaseOfTheLetterAtItsPlace) {
  const struct {
    const char* extension;
    const char* original;
    const char* want;
  } cases[] = {
      {".mod", ".GED", ".MOD"}, {".MOD", ".ged", ".mod"}, {".old", ".Ged", ".Old"},
      {".old", ".gED", ".oLD"}, {".mod", ".G", ".Mod"},   {".mod", "", ".mod"},
  };
  // In the last two rows the original is shorter than the extension: ".G" changes only the m, and
  // "" changes nothing.
  for (const auto& c : cases)
    EXPECT_EQ(InCaseOf(c.extension, c.original), c.want) << c.extension << " " << c.original;
}

TEST(PassNamesTest, FollowTheCaseOfTheOriginalsExtension) {
  const struct {
    const char* original;
    const char* copy;
    const char* kept;
    const char* new_name;  // for the typed base NEWFAM
  } cases[] = {
      {"FAMILY.GED", "FAMILY.MOD", "FAMILY.OLD", "NEWFAM.GED"},
      {"family.ged", "family.mod", "family.old", "NEWFAM.ged"},
      {"FAMILY.ged", "FAMILY.mod", "FAMILY.old", "NEWFAM.ged"},
      {"Family.Ged", "Family.Mod", "Family.Old", "NEWFAM.Ged"},
      {"Smith Family.ged", "Smith Family.mod", "Smith Family.old", "NEWFAM.ged"},
      {"a.b.GeD", "a.b.MoD", "a.b.OlD", "NEWFAM.GeD"},
  };
  // In a.b.GeD only the last four characters are replaced, so the earlier dot stays and .mod
  // becomes .MoD.
  for (const auto& c : cases) {
    EXPECT_EQ(CopyName(c.original), c.copy);
    EXPECT_EQ(KeptOriginalName(c.original), c.kept);
    EXPECT_EQ(NewGedName("NEWFAM", c.original), c.new_name);
  }
}

}  // namespace
}  // namespace dos
