#include "dos/dos_names.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <numeric>
#include <set>

#include "base/text.h"

namespace dos {
namespace {

constexpr std::size_t kMaxBase = 8;
constexpr std::size_t kMaxExtension = 3;
constexpr std::size_t kMaxAliasPrefix = 6;
constexpr std::string_view kPunctuationAllowed = "!#$%&'()-@^_`{}~";

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllDosNameCharacters(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDosNameCharacter);
}

// The stem upper-cased when it can stand as an 8-character base itself.
std::optional<std::string> FittingBase(std::string_view stem) {
  if (stem.empty() || stem.size() > kMaxBase || !AllDosNameCharacters(stem)) return std::nullopt;
  return base::UpperCase(stem);
}

// Indices of `names` sorted by their upper-case spelling, then byte-wise, so
// that of two names that differ only in case the same one always comes first.
std::vector<std::size_t> SortedOrder(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(base::UpperCase(name));
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return names[a] < names[b];
  });
  return order;
}

std::string AliasPrefix(std::string_view stem) {
  std::string prefix;
  for (const char c : stem) {
    if (IsDosNameCharacter(c)) prefix += UpperChar(c);
  }
  return prefix.empty() ? "_" : prefix;
}

}  // namespace

std::string DosName::Text() const { return extension.empty() ? base : base + "." + extension; }

bool IsDosNameCharacter(char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  return kPunctuationAllowed.find(c) != std::string_view::npos;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperChar(x) == UpperChar(y);
         });
}

bool HasExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size() + 1) return false;
  const std::string_view tail = name.substr(name.size() - extension.size() - 1);
  return tail.front() == '.' && EqualsIgnoringCase(tail.substr(1), extension);
}

std::string AliasOf(std::string_view stem, int n) {
  const std::string suffix = "~" + std::to_string(n);
  const std::size_t room = suffix.size() >= kMaxBase ? 0 : kMaxBase - suffix.size();
  return AliasPrefix(stem).substr(0, std::min(room, kMaxAliasPrefix)) + suffix;
}

std::vector<std::string> AssignDosBases(const std::vector<std::string>& stems) {
  const std::vector<std::size_t> order = SortedOrder(stems);
  std::vector<std::string> bases(stems.size());
  std::set<std::string> taken;
  // 1. Stems that fit keep their own spelling; of several that differ only
  //    in case, the first in sorted order.
  for (const std::size_t i : order) {
    const std::optional<std::string> fitting = FittingBase(stems[i]);
    if (fitting && taken.insert(*fitting).second) bases[i] = *fitting;
  }
  // 2. Every other stem gets the first free alias. Aliases of one prefix are
  //    handed out in rising order, so the search for each goes on from the
  //    last number given to that prefix.
  std::map<std::string, int> next_number;
  for (const std::size_t i : order) {
    if (!bases[i].empty()) continue;
    int& n =
        next_number.try_emplace(AliasPrefix(stems[i]).substr(0, kMaxAliasPrefix), 1).first->second;
    while (!taken.insert(AliasOf(stems[i], n)).second) ++n;
    bases[i] = AliasOf(stems[i], n++);
  }
  return bases;
}

base::Outcome CheckNewName(std::string_view name) {
  if (name.empty()) return base::Outcome::Refused("The new name is empty.");
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    return base::Outcome::Refused("A new name cannot hold a drive or a directory.");
  }
  // Without a separator, "." and ".." are names that begin with a dot too.
  if (name.front() == '.') return base::Outcome::Refused("A new name cannot begin with a dot.");
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos) {
    return base::Outcome::Refused("A new name can hold only one dot.");
  }
  const std::string_view base_name = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (name.find(' ') != std::string_view::npos)
    return base::Outcome::Refused("A new name cannot hold blanks.");
  if (!AllDosNameCharacters(base_name) || !AllDosNameCharacters(extension)) {
    return base::Outcome::Refused(
        "A new name holds only A-Z, 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~");
  }
  if (base_name.size() > kMaxBase)
    return base::Outcome::Refused("A new name can have at most 8 characters before its dot.");
  if (dot != std::string_view::npos && extension.empty())
    return base::Outcome::Refused("A new name cannot end in a dot.");
  if (extension.size() > kMaxExtension)
    return base::Outcome::Refused("A new name can have at most 3 characters after its dot.");
  return base::Outcome::Done();
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // Greedy match with one backtrack point: the last "*" seen.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperChar(pattern[p]) == UpperChar(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace dos
