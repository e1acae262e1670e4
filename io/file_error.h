// The one place where an errno value becomes the program's message for a
// failed file operation.
#ifndef PLACEFIX_IO_FILE_ERROR_H_
#define PLACEFIX_IO_FILE_ERROR_H_

#include <string>
#include <string_view>

#include "base/failure.h"

namespace io {

// The program's message for `error_number` ("File not found", "Path not
// found", "Permission denied", "Disk full", ...).
std::string FileErrorMessage(int error_number);

// Why the file system refused a rename, in plain words for the refusal
// row, such as "the two names are on different file systems" for EXDEV.
std::string RenameErrorWords(int error_number);

// The program's message for a delete that failed with `error_number`: "File
// not found" for a missing file, "Path/File access error" for any other
// cause.
std::string DeleteErrorMessage(int error_number);

// Throws base::Failure with FileErrorMessage(error_number), located where
// it is called, telling standard error what failed: `operation`
// ("reading", "writing", ...) on the file at `host_path`.
[[noreturn]] void FailWithErrno(int error_number, std::string_view operation,
                                const std::string& host_path,
                                base::SourceLocation where = base::SourceLocation::current());

}  // namespace io

#endif  // PLACEFIX_IO_FILE_ERROR_H_
