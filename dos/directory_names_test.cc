/*
 * Checks the translation between DOS and host names on literal entry lists, without touching a
 * disk. Each test builds a DirectoryNames and compares what its lookups return. The lists must be
 * in byte order, upper case before lower, because Contains searches them by bisection.
 */
#include "dos/directory_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

struct ResolveCase {
  const char* what;
  std::vector<std::string> entries;  // sorted byte-wise, as a directory read gives them
  const char* name;
  // Also the expected result when no such entry exists, as for a rename target.
  const char* host_name;
};

TEST(DirectoryNamesTest, ResolvesDosNamesToHostNames) {
  const ResolveCase cases[] = {
      {"exact spelling", {"FAMILY.GED", "family.GED"}, "family.GED", "family.GED"},
      {"another case", {"family.GED"}, "FAMILY.ged", "family.GED"},
      {"alias with the listed extension", {"Smith Family.ged"}, "SMITHF~1.GED", "Smith Family.ged"},
      {"alias with a new extension", {"Smith Family.ged"}, "SMITHF~1.mod", "Smith Family.mod"},
      {"fitting base with a new extension", {"family.ged"}, "FAMILY.old", "family.old"},
      {"new extension takes an existing twin",
       {"family.MOD", "family.ged"},
       "FAMILY.mod",
       "family.MOD"},
      {"alias kept while the pass renames",
       {"Smith Family.mod", "Smith Family.old"},
       "SMITHF~1.ged",
       "Smith Family.ged"},
      {"no DOS base: as asked", {"family.ged"}, "OTHER.GED", "OTHER.GED"},
      {"files of other kinds get no alias", {"Smith Family.txt"}, "SMITHF~1.txt", "SMITHF~1.txt"},
  };
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(DirectoryNames(c.entries).Resolve(c.name), c.host_name) << c.what;
  }
}

TEST(DirectoryNamesTest, AliasesCountTheStemsOfAllPassFiles) {
  // "Smith Fam" sorts first and takes ~1 although only its .mod exists.
  const DirectoryNames names({"Smith Fam.mod", "Smith Family.ged"});
  EXPECT_EQ(names.ListedName("Smith Family.ged"), (DosName{"SMITHF~2", "GED"}));
  // This key has no ".ged" entry, so the stem is joined to the extension as typed and "GED" stays
  // in upper case.
  EXPECT_EQ(names.Resolve("SMITHF~1.GED"), "Smith Fam.GED");
}

TEST(DirectoryNamesTest, TwoGedFilesOfOneStemAreListedApart) {
  const DirectoryNames names({"a.GED", "a.ged"});
  // Both stems are "a", so AssignDosBases keeps them in entry order: "a.GED" takes the fitting
  // base "A" and "a.ged" gets the first free alias.
  EXPECT_EQ(names.ListedName("a.GED"), (DosName{"A", "GED"}));
  EXPECT_EQ(names.ListedName("a.ged"), (DosName{"A~1", "GED"}));
  EXPECT_EQ(names.Resolve("A~1.GED"), "a.ged");
}

TEST(DirectoryNamesTest, LooksUpEntriesInAnyCase) {
  const DirectoryNames names({"Family.Old", "family.ged"});
  EXPECT_TRUE(names.Contains("family.ged"));
  // Contains compares bytes; only FindIgnoringCase folds case, and it returns the entry's own
  // spelling.
  EXPECT_FALSE(names.Contains("FAMILY.GED"));
  EXPECT_EQ(names.FindIgnoringCase("FAMILY.OLD"), "Family.Old");
  EXPECT_EQ(names.FindIgnoringCase("family.mod"), std::nullopt);
}

}  // namespace
}  // namespace dos
