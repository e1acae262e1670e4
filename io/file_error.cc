/*
 * Turns errno values into text by fixed tables, one for file operations in general and one with
 * finer wording for renames, which falls back on the first. Deletes have a rule of their own, and
 * FailWithErrno throws the general message with details added.
 */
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
    // Takes in EIO and whatever has no case above, such as EXDEV and ELOOP.
    default:
      return "Device I/O error";
  }
}

std::string RenameErrorWords(int error_number) {
  switch (error_number) {
    case EXDEV:
      return "the two names are on different file systems";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the disk is read-only";
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EMLINK:
      return "the file has too many names";
    case ENAMETOOLONG:
      return "the name is too long";
    case EINVAL:
      return "the system does not take that name";
    case EBUSY:
    case ETXTBSY:
      return "the file is in use";
    case ENOENT:
      return "the file is no longer there";
    case ENOTDIR:
      return "the directory is no longer there";
    case EEXIST:
    case ENOTEMPTY:
      return "the name is taken";
    case EISDIR:
      return "a directory has that name";
    case ELOOP:
      return "too many symbolic links";
    case ENOMEM:
      return "out of memory";
    case EIO:
      return "a device error";
    default:
      // EMFILE, for one, has no wording here and comes out as "Too many files".
      return FileErrorMessage(error_number);
  }
}

std::string DeleteErrorMessage(int error_number) {
  // EACCES gives "Path/File access error" here, where FileErrorMessage says "Permission denied".
  return error_number == ENOENT ? "File not found" : "Path/File access error";
}

[[noreturn]] void FailWithErrno(int error_number, std::string_view operation,
                                const std::string& host_path, base::SourceLocation where) {
  // The details read like "reading" followed by the path. The location is passed on, so the
  // failure carries the caller's place and not this one.
  throw base::Failure(FileErrorMessage(error_number), std::string(operation) + " " + host_path,
                      where);
}

}  // namespace io
