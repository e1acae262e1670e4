#include "io/file_error.h"

#include <cerrno>

namespace io {

std::string FileErrorMessage(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    case ENAMETOOLONG:
    case EINVAL:
      return "Bad file name";
    case EISDIR:
    case EEXIST:
    case EBUSY:
      return "Path/File access error";
    case ENOMEM:
      return "Out of memory";
    default:
      return "Device I/O error";
  }
}

std::string DeleteErrorMessage(int error_number) {
  return error_number == ENOENT ? "File not found" : "Path/File access error";
}

[[noreturn]] void FailWithErrno(int error_number, std::string_view operation,
                                const std::string& host_path, base::SourceLocation where) {
  throw base::Failure(FileErrorMessage(error_number), std::string(operation) + " " + host_path,
                      where);
}

}  // namespace io
