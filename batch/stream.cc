#include "batch/stream.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/failure.h"
#include "io/file_error.h"

namespace batch {

int BrokenPipeStatus() { return 128 + SIGPIPE; }

void Stream::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd_, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EPIPE) throw base::ProgramEnd(BrokenPipeStatus());
    if (put < 0) io::FailWithErrno(errno, "writing", name_);
    if (put == 0) io::FailWithErrno(ENOSPC, "writing", name_);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

}  // namespace batch
