// The two ways a PLACEFIX run ends early: a failed operation, which goes to
// the error report, and a deliberate end (the exit key, an answer "N", a
// signal), which leaves at once.
#ifndef PLACEFIX_BASE_FAILURE_H_
#define PLACEFIX_BASE_FAILURE_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#else
#include <experimental/source_location>
#endif

namespace base {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// Clang before 15 with GCC's library, as the fuzz build uses, has it only here.
using SourceLocation = std::experimental::source_location;
#endif

// A failed operation. `what()` is the message the error report shows, such as
// "File not found" or "Illegal function call". `location()` designates the
// failing step for the report's "at address ssss:oooo": the segment is a hash
// of the source file, the offset its line. `doing()` says, for standard
// error, what the program was doing, such as "writing /home/ann/FAMILY.mod";
// the screen shows only the message.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, SourceLocation where = SourceLocation::current());
  Failure(const std::string& message, std::string doing,
          SourceLocation where = SourceLocation::current());

  // "ssss:oooo", upper-case hexadecimal.
  std::string location() const;
  // "" when not known.
  const std::string& doing() const { return doing_; }

 private:
  std::uint16_t segment_;
  std::uint16_t offset_;
  std::string doing_;
};

// The program ends now with `status` (0 for the exit key and the normal end,
// 128 + signal number for a signal), leaving the screen as it is.
class ProgramEnd {
 public:
  explicit ProgramEnd(int status = 0) : status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace base

#endif  // PLACEFIX_BASE_FAILURE_H_
