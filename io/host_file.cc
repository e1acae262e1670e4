#include "io/host_file.h"

namespace io {

std::string DirectoryOf(const std::string& host_path) {
  const std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

HostFile HostFileAt(const std::string& host_path) {
  return HostFile{DirectoryOf(host_path), host_path.substr(host_path.find_last_of('/') + 1),
                  std::nullopt};
}

}  // namespace io
