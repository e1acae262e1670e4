// The DOS names of one directory's files, worked out from the list of its
// entries alone: which DOS base each pass file is known by and which host
// name a DOS name stands for. No file access, so that the rules can be tested
// on lists of names.
#ifndef PLACEFIX_DOS_DIRECTORY_NAMES_H_
#define PLACEFIX_DOS_DIRECTORY_NAMES_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"

namespace dos {

// The DOS names of one directory's ".ged", ".mod" and ".old" files. The
// aliases are assigned over the stems of all three kinds, not only the
// ".ged" files, so that an alias keeps standing for the same host base
// while a pass renames its ".ged" file to ".old" and its ".mod" file to
// ".ged".
class DirectoryNames {
 public:
  // `entries`: the names of every entry of the directory, sorted byte-wise.
  explicit DirectoryNames(std::vector<std::string> entries);

  // The DOS name under which `host_name`, one of the ".ged" entries, is
  // listed.
  DosName ListedName(const std::string& host_name) const;
  // The host name that `name` stands for, existing or to be created.
  std::string Resolve(std::string_view name) const;
  // The first entry whose name equals `name` in any case.
  std::optional<std::string> FindIgnoringCase(std::string_view name) const;
  bool Contains(std::string_view name) const;

 private:
  void AddKey(std::string stem, std::string ged_host_name);
  std::string WithHostBase(std::string_view name) const;

  std::vector<std::string> entries_;    // sorted byte-wise
  std::vector<std::string> stems_;      // one key per stem, plus one per extra ".ged" of a stem
  std::vector<std::string> ged_names_;  // the ".ged" entry of each key, or ""
  std::vector<std::string> dos_bases_;  // the DOS base of each key
  std::map<std::string, std::size_t> key_of_dos_base_;
  std::map<std::string, std::size_t> key_of_ged_name_;
};

}  // namespace dos

#endif  // PLACEFIX_DOS_DIRECTORY_NAMES_H_
