/*
 * Maps between the host names and DOS names of one directory, using only a sorted list of its
 * entries. The constructor collects the stems of the pass files as keys, gets a base for each from
 * AssignDosBases and indexes the keys by base and by ".ged" name. ListedName goes from a ".ged"
 * entry to its DOS name, while Resolve goes back through WithHostBase. No method changes these
 * tables after construction, so an object describes the directory as it was when listed.
 */
#include "dos/directory_names.h"

#include <algorithm>
#include <iterator>

#include "base/text.h"

namespace dos {
namespace {

constexpr std::string_view kPassExtensions[] = {"ged", "mod", "old"};
constexpr std::size_t kExtensionLength = 4;  // ".ged"

bool IsPassFile(std::string_view name) {
  return std::any_of(std::begin(kPassExtensions), std::end(kPassExtensions),
                     [&](std::string_view extension) { return HasExtension(name, extension); });
}

}  // namespace

DirectoryNames::DirectoryNames(std::vector<std::string> entries) : entries_(std::move(entries)) {
  std::map<std::string, std::size_t> key_of_stem;
  for (const std::string& name : entries_) {
    if (!IsPassFile(name)) continue;
    // HasExtension has ensured at least four characters, so the subtraction cannot wrap; ".ged"
    // gives an empty stem.
    std::string stem = name.substr(0, name.size() - kExtensionLength);
    const bool is_ged = HasExtension(name, "ged");
    // The index is that of the key AddKey would append next, so it must be taken before AddKey
    // runs.
    const auto [known, is_new] = key_of_stem.try_emplace(stem, stems_.size());
    if (is_new) {
      AddKey(std::move(stem), is_ged ? name : "");
    } else if (is_ged && ged_names_[known->second].empty()) {
      // The key came from a ".mod" or ".old" that sorted earlier, as "a.MOD" does before "a.ged".
      ged_names_[known->second] = name;
    } else if (is_ged) {
      // A second ".ged" of the same stem ("a.ged" beside "a.GED") needs a
      // DOS name of its own.
      AddKey(std::move(stem), name);
    }
  }
  dos_bases_ = AssignDosBases(stems_);
  for (std::size_t key = 0; key < dos_bases_.size(); ++key) {
    key_of_dos_base_[dos_bases_[key]] = key;
    if (!ged_names_[key].empty()) key_of_ged_name_[ged_names_[key]] = key;
  }
}

void DirectoryNames::AddKey(std::string stem, std::string ged_host_name) {
  stems_.push_back(std::move(stem));
  ged_names_.push_back(std::move(ged_host_name));
}

DosName DirectoryNames::ListedName(const std::string& host_name) const {
  // at() throws for a name that is not a ".ged" entry.
  return DosName{dos_bases_[key_of_ged_name_.at(host_name)], "GED"};
}

bool DirectoryNames::Contains(std::string_view name) const {
  return std::binary_search(entries_.begin(), entries_.end(), name);
}

std::optional<std::string> DirectoryNames::FindIgnoringCase(std::string_view name) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const std::string& entry) {
    return EqualsIgnoringCase(entry, name);
  });
  if (found == entries_.end()) return std::nullopt;
  return *found;
}

// `name` with its base replaced by the host base it stands for, when that
// base is one of the directory's DOS bases; `name` itself otherwise.
std::string DirectoryNames::WithHostBase(std::string_view name) const {
  const std::size_t dot = name.rfind('.');
  const std::string_view requested_base = name.substr(0, dot);
  const auto key = key_of_dos_base_.find(base::UpperCase(requested_base));
  if (key == key_of_dos_base_.end()) return std::string(name);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  const std::string& ged_name = ged_names_[key->second];
  // The stored spelling tells twins of one stem apart: with "a.GED" and "a.ged" present, "A~1.GED"
  // gives "a.ged".
  if (!ged_name.empty() && EqualsIgnoringCase(extension, "ged")) return ged_name;
  const std::string& stem = stems_[key->second];
  return dot == std::string_view::npos ? stem : stem + "." + std::string(extension);
}

std::string DirectoryNames::Resolve(std::string_view name) const {
  if (Contains(name)) return std::string(name);
  const std::string wanted = WithHostBase(name);
  if (Contains(wanted)) return wanted;
  // With no match in any case, the result names a file still to be created.
  return FindIgnoringCase(wanted).value_or(wanted);
}

}  // namespace dos
