// DOS file names over host file names: which characters a DOS name may hold,
// the 8.3 name a host file is listed under, the aliases (SMITHF~1) given to
// host names that do not fit 8.3, the check of a bare new name for REN and
// the wildcard match of DIR. Pure functions on texts; no file access.
#ifndef PLACEFIX_DOS_DOS_NAMES_H_
#define PLACEFIX_DOS_DOS_NAMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/outcome.h"

namespace dos {

// A name in the 8.3 form, upper case: base of 1 to 8 characters, extension
// of 0 to 3.
struct DosName {
  std::string base;
  std::string extension;

  // "BASE.EXT", or "BASE" without an extension.
  std::string Text() const;
  bool operator==(const DosName&) const = default;
};

// True for the characters a DOS name may hold besides the dot: A-Z, a-z,
// 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~. Blanks, control characters,
// non-ASCII bytes and " * + , / : ; < = > ? [ \ ] | are not allowed.
bool IsDosNameCharacter(char c);

// Byte-wise equality after upper-casing a-z.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// True when `name` ends in "." and `extension` (given without the dot), in
// any case: "x.GED" and ".ged" have the extension "ged", "ged" has none.
bool HasExtension(std::string_view name, std::string_view extension);

// The DOS base names of `stems`, the base names (without extension) of one
// directory's files, result[i] for stems[i]. A stem that fits 8 characters
// keeps its upper-cased spelling unless a stem that sorts before it took it
// already (they differ only in case); every other stem gets the alias
// PREFIX~N: its first up to 6 DOS name characters upper-cased and the
// smallest N that makes it unique, the prefix shrinking as N grows. The
// result depends only on the set of stems. A stem given twice gets two DOS
// bases, the earlier copy the first one.
std::vector<std::string> AssignDosBases(const std::vector<std::string>& stems);

// The alias PREFIX~N of `stem` for the number `n` (1 or more), at most 8
// characters; "_" stands in for a stem without any DOS name character.
std::string AliasOf(std::string_view stem, int n);

// Done when `name` can be the new name of a rename: a bare DOS name (base
// 1-8, at most one dot, extension 1-3 characters); refused, with why not,
// otherwise.
base::Outcome CheckNewName(std::string_view name);

// True when `name` matches the DIR wildcard `pattern`, letters in any case:
// "*" stands for any run of characters, "?" for any one character.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace dos

#endif  // PLACEFIX_DOS_DOS_NAMES_H_
