/*
 * Checks the rules for DOS names on literal texts: how stems get unique bases, how an alias is cut
 * to 8 characters, which new names are refused and with what words, and how wildcards and
 * extensions match. Most tests run a table of cases through one function and print the failing
 * case. The expected bases and sentences are exact, so a change of numbering, of the order of
 * checks or of wording shows up here.
 */
#include "dos/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

struct AssignCase {
  const char* what;
  std::vector<std::string> stems;
  // bases[i] belongs to stems[i], in the order given and not in sorted order.
  std::vector<std::string> bases;
};

// Fitting stems are served before any alias is given out, so "SMITHF~1" keeps its name even though
// "Smith Family" sorts after it and would want the same alias. Of the case twins, byte order is
// "FAMILY", "Family", "family", which gives the plain name, ~1 and ~2.
TEST(AssignDosBasesTest, FitsKeepTheirSpellingOthersGetAliases) {
  const AssignCase cases[] = {
      {"fits", {"family", "Kin-2", "A&B(1)"}, {"FAMILY", "KIN-2", "A&B(1)"}},
      {"case twins: the first in byte order keeps the name",
       {"family", "FAMILY", "Family"},
       {"FAMILY~2", "FAMILY", "FAMILY~1"}},
      {"blank and too long", {"Smith Family", "abcdefghi"}, {"SMITHF~1", "ABCDEF~1"}},
      {"aliases of one prefix in sorted order",
       {"Smith Family", "Smith Fam", "smithfa"},
       {"SMITHF~2", "SMITHF~1", "SMITHFA"}},
      {"a fitting name that looks like an alias wins",
       {"Smith Family", "SMITHF~1"},
       {"SMITHF~2", "SMITHF~1"}},
      {"dots and invalid characters are left out of the prefix",
       {"my.family", "a+b", "x[1]"},
       {"MYFAMI~1", "AB~1", "X1~1"}},
      {"non-ASCII bytes are left out", {"\xC3\x9Cnicode", "\xC3\x84\xC3\x96"}, {"NICODE~1", "_~1"}},
      {"empty stem (the file .ged)", {""}, {"_~1"}},
      {"the same stem twice", {"x", "x"}, {"X", "X~1"}},
  };
  for (const AssignCase& c : cases) {
    EXPECT_EQ(AssignDosBases(c.stems), c.bases) << c.what;
  }
}

TEST(AssignDosBasesTest, PrefixShrinksFromTheTenthAliasAndSkipsTakenNames) {
  std::vector<std::string> stems;
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) {
    // The leading zero makes byte order agree with counting order; without it "10" would sort
    // before "2" and take an earlier number.
    stems.push_back("Long Name " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    // The suffix "~10" has three characters and leaves room for five of the prefix, so LONGNA
    // becomes LONGN.
    expected.push_back(i < 10 ? "LONGNA~" + std::to_string(i) : "LONGN~" + std::to_string(i));
  }
  EXPECT_EQ(AssignDosBases(stems), expected);

  // A file that already bears the tenth alias pushes the later ones on.
  stems.push_back("LONGN~10");
  expected.push_back("LONGN~10");
  // Index 9 is "Long Name 10": its try at number 10 finds the name taken, so it moves to 11 and
  // the two after it follow.
  expected[9] = "LONGN~11";
  expected[10] = "LONGN~12";
  expected[11] = "LONGN~13";
  EXPECT_EQ(AssignDosBases(stems), expected);
}

TEST(AssignDosBasesTest, ResultDependsOnlyOnTheSetOfStems) {
  const std::vector<std::string> forward = {"Smith Fam", "Smith Family", "family", "FAMILY", "zed"};
  // The list holds "FAMILY" and "family", whose upper-case spellings tie, so the byte-wise
  // tie-break is tested as well.
  const std::vector<std::string> backward(forward.rbegin(), forward.rend());
  const std::vector<std::string> forward_bases = AssignDosBases(forward);
  std::vector<std::string> backward_bases = AssignDosBases(backward);
  // Results follow the input order, so the second list is turned round again before comparing.
  EXPECT_EQ(forward_bases,
            std::vector<std::string>(backward_bases.rbegin(), backward_bases.rend()));
}

TEST(AliasOfTest, SuffixTakesRoomFromThePrefix) {
  const struct {
    const char* stem;
    int n;
    const char* alias;
  } cases[] = {
      {"Smith Family", 1, "SMITHF~1"},
      {"Smith Family", 10, "SMITH~10"},
      {"Smith Family", 123456, "S~123456"},
      {"Smith Family", 1234567, "~1234567"},
      {"ab", 3, "AB~3"},
      {"", 1, "_~1"},
  };
  // The prefix gets 8 less the suffix length, and at most 6: number 123456 has a 7-character
  // suffix and leaves one letter, 1234567 leaves none.
  for (const auto& c : cases) EXPECT_EQ(AliasOf(c.stem, c.n), c.alias) << c.stem << " " << c.n;
}

TEST(CheckNewNameTest, AcceptsBareDosNames) {
  // "12345678.123" reaches both length limits at once, and "A" shows that an extension is
  // optional.
  for (const char* name : {"FAMILY.old", "NEWFAM.ged", "A", "SMITHF~1.mod", "A&B(1).GED",
                           "12345678.123", "x_y-z.@!#"}) {
    EXPECT_EQ(CheckNewName(name), base::Outcome::Done()) << name;
  }
}

// Several names break more than one rule, so these cases also fix the order of the checks. "../x"
// is refused for its separator before its leading dot, and "..ged" for its leading dot before its
// second one.
TEST(CheckNewNameTest, RefusesPathsAndNamesDosDoesNotAllowInPlainSentences) {
  const std::string path = "A new name cannot hold a drive or a directory.";
  const std::string characters =
      "A new name holds only A-Z, 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~";
  const struct {
    const char* name;
    std::string reason;
  } cases[] = {
      {"", "The new name is empty."},
      {"../x", path},
      {"/tmp/x", path},
      {"sub\\x", path},
      {"C:x.ged", path},
      {"..", "A new name cannot begin with a dot."},
      {".", "A new name cannot begin with a dot."},
      {"..ged", "A new name cannot begin with a dot."},
      {"a..ged", "A new name can hold only one dot."},
      {".ged", "A new name cannot begin with a dot."},
      {".GED.ged", "A new name cannot begin with a dot."},
      {"a.b.c", "A new name can hold only one dot."},
      {"MY FAM.ged", "A new name cannot hold blanks."},
      {"a*b.ged", characters},
      {"a?.ged", characters},
      {"a<b", characters},
      {"a>b", characters},
      {"a|b", characters},
      {"a\"b", characters},
      {"a\tb", characters},
      {"a\nb", characters},
      {"a;b", characters},
      {"a+b", characters},
      {"a=b", characters},
      {"a,b", characters},
      {"a[b]", characters},
      {"\xC3\x89.ged", characters},
      {"NEWFAMILY.ged", "A new name can have at most 8 characters before its dot."},
      {"A.GEDX", "A new name can have at most 3 characters after its dot."},
      {"A.", "A new name cannot end in a dot."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckNewName(c.name), base::Outcome::Refused(c.reason))
        << "name \"" << c.name << "\"";
}

// "*a*a*" against "banana" needs a star to take in more than nothing, and "*" against an empty
// name relies on trailing stars being skipped after the name is used up. "X.GEDCOM" fails because
// the pattern must cover the whole name.
TEST(MatchesWildcardTest, StarAndQuestionMarkInAnyCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.GED", "FAMILY.GED", true},
      {"*.GED", "family.ged", true},
      {"*.GED", "FAMILY.OLD", false},
      {"*.GED", "X.GEDCOM", false},
      {"*", "ANYTHING", true},
      {"*", "", true},
      {"F*Y.GED", "FAMILY.GED", true},
      {"F*Y.GED", "FAMILX.GED", false},
      {"?.GED", "A.GED", true},
      {"?.GED", "AB.GED", false},
      {"*~1.GED", "SMITHF~1.GED", true},
      {"*a*a*", "banana", true},
      {"FAMILY.GED", "FAMILY.GED", true},
      {"", "X", false},
      {"**.GED", "A.GED", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

// ".ged" is just long enough, a dot plus the extension, and counts as having it with an empty
// stem. "xged" has the same length but no dot in front.
TEST(HasExtensionTest, LastExtensionInAnyCase) {
  const struct {
    const char* name;
    bool has_ged;
  } cases[] = {
      {"x.ged", true}, {"x.GED", true}, {"Smith Family.Ged", true}, {".ged", true},
      {"ged", false},  {"xged", false}, {"x.ged.bak", false},       {"x.ge", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasExtension(c.name, "ged"), c.has_ged) << c.name;
}

}  // namespace
}  // namespace dos
