// Standard output and standard error as streams of bytes: written whole,
// a write error a failure, a reader that went away the end of the program
// as it ends `cat`.
#ifndef PLACEFIX_BATCH_STREAM_H_
#define PLACEFIX_BATCH_STREAM_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "io/disk.h"
#include "io/new_file.h"

namespace batch {

// The status with which a program ends whose reader closed the pipe.
int BrokenPipeStatus();

// Ends the process at once as SIGPIPE ends it, from any thread.
[[noreturn]] void EndByBrokenPipe();

class Stream : public io::WriteTarget {
 public:
  // `name` ("standard output") stands for `fd` in messages; it is written
  // through `disk`.
  Stream(io::Disk& disk, int fd, std::string name) : disk_(disk), fd_(fd), name_(std::move(name)) {}

  // Writes all `size` bytes. Throws base::ProgramEnd(BrokenPipeStatus()) when
  // the reader has closed the pipe, base::Failure for any other error.
  void Write(const char* data, std::size_t size) override;
  // A stream has nothing to sync.
  void SyncData() override {}
  void Print(std::string_view text) { Write(text.data(), text.size()); }
  // From now on a reader that closed the pipe ends the process at once, by
  // SIGPIPE, from whichever thread writes: for a filter, which has nothing
  // to put away, and whose reading may wait on a pipe or a terminal.
  void EndProcessOnBrokenPipe() { end_process_ = true; }

 private:
  io::Disk& disk_;
  int fd_;
  std::string name_;
  bool end_process_ = false;
};

// Writes nothing: the output of a run that only counts.
class Discard : public io::WriteTarget {
 public:
  void Write(const char*, std::size_t) override {}
  void SyncData() override {}
};

}  // namespace batch

#endif  // PLACEFIX_BATCH_STREAM_H_
