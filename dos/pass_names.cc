/*
 * Builds the names of a pass's files by string work alone, without looking at the disk. The last
 * four characters of the original's name are cut off as its ending, and that ending then sets the
 * case, place by place, of whatever extension is put on.
 */
#include "dos/pass_names.h"

namespace dos {
namespace {

constexpr std::size_t kGedLength = 4;  // ".ged"

// The ".ged" ending of `ged_name` as it is spelt there.
std::string_view GedEnding(std::string_view ged_name) {
  // A name under four characters is its own ending: the subtraction would wrap below zero and
  // substr would throw.
  return ged_name.substr(ged_name.size() >= kGedLength ? ged_name.size() - kGedLength : 0);
}

bool IsUpper(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsLower(char ch) { return ch >= 'a' && ch <= 'z'; }

}  // namespace

std::string InCaseOf(std::string_view extension, std::string_view original) {
  std::string spelt(extension);
  for (std::size_t i = 0; i < spelt.size() && i < original.size(); ++i) {
    char& ch = spelt[i];
    // For ".mod" against ".G" only the m has a partner, which gives ".Mod".
    if (IsUpper(original[i]) && IsLower(ch)) ch = static_cast<char>(ch - 'a' + 'A');
    if (IsLower(original[i]) && IsUpper(ch)) ch = static_cast<char>(ch - 'A' + 'a');
  }
  return spelt;
}

std::string WithExtension(std::string_view ged_name, std::string_view extension) {
  const std::string_view ending = GedEnding(ged_name);
  return std::string(ged_name.substr(0, ged_name.size() - ending.size())) +
         InCaseOf(extension, ending);
}

std::string NewGedName(std::string_view new_base, std::string_view ged_name) {
  return std::string(new_base) + InCaseOf(".ged", GedEnding(ged_name));
}

}  // namespace dos
