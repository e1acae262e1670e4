// The names of a pass's files on the host: the converted copy and the kept
// original beside a GEDCOM file, and a new name for the copy, each spelt in
// the case of the original's extension.
#ifndef PLACEFIX_DOS_PASS_NAMES_H_
#define PLACEFIX_DOS_PASS_NAMES_H_

#include <string>
#include <string_view>

namespace dos {

// The extensions of the pass's other files: the converted copy, and the
// original kept beside the copy that takes its name.
inline constexpr std::string_view kCopyExtension = ".mod";
inline constexpr std::string_view kKeptOriginalExtension = ".old";

// `extension` (".mod") spelt in the case of `original` (".GED", ".ged",
// ".Ged"), letter by letter: a letter takes the case of the letter at its
// place in `original`, so FAMILY.GED goes with FAMILY.MOD, family.ged with
// family.mod and Family.Ged with Family.Mod. A character with no letter at
// its place in `original` stays as it is.
std::string InCaseOf(std::string_view extension, std::string_view original);

// `ged_name`, a host name that ends in ".ged" in any case ("Smith
// Family.GED"), with `extension` in place of that ending, spelt in the case
// of that ending ("Smith Family.MOD").
std::string WithExtension(std::string_view ged_name, std::string_view extension);

// The name of the converted copy of `ged_name`: its exact host base and
// the copy's extension in the case of its own.
inline std::string CopyName(std::string_view ged_name) {
  return WithExtension(ged_name, kCopyExtension);
}

// The name `ged_name` is kept under when its copy takes its place.
inline std::string KeptOriginalName(std::string_view ged_name) {
  return WithExtension(ged_name, kKeptOriginalExtension);
}

// The name of the converted copy of `ged_name` when it takes the typed base
// `new_base`: NEWFAM.GED next to FAMILY.GED, NEWFAM.ged next to family.ged.
std::string NewGedName(std::string_view new_base, std::string_view ged_name);

}  // namespace dos

#endif  // PLACEFIX_DOS_PASS_NAMES_H_
