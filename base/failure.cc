#include "base/failure.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace base {
namespace {

std::uint16_t HashFileName(std::string_view file) {
  // Only the file's own name counts, so the address does not depend on where
  // the source tree was built.
  const auto slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (const char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

Failure::Failure(const std::string& message, SourceLocation where)
    : std::runtime_error(message),
      segment_(HashFileName(where.file_name())),
      offset_(static_cast<std::uint16_t>(where.line())) {}

Failure::Failure(const std::string& message, std::string doing, SourceLocation where)
    : Failure(message, where) {
  doing_ = std::move(doing);
}

std::string Failure::location() const {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment_, offset_);
  return text;
}

}  // namespace base
