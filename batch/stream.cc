/*
 * Repeats partial writes until the buffer is used up, and turns a closed pipe into either an
 * exception or immediate death by signal.
 */
#include "batch/stream.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "base/failure.h"
#include "io/file_error.h"

namespace batch {

int BrokenPipeStatus() { return 128 + SIGPIPE; }

void EndByBrokenPipe() {
  // To the process, so that a thread that does not block it takes it.
  std::signal(SIGPIPE, SIG_DFL);
  ::kill(::getpid(), SIGPIPE);
  // Reached if SIGPIPE is blocked in every thread; skips destructors and atexit handlers.
  std::_Exit(BrokenPipeStatus());
}

void Stream::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const io::Result<std::size_t> put = disk_.Write(fd_, data, size);
    if (put.error == EINTR) continue;
    if (put.error == EPIPE && end_process_) EndByBrokenPipe();
    if (put.error == EPIPE) throw base::ProgramEnd(BrokenPipeStatus());
    if (!put.ok()) io::FailWithErrno(put.error, "writing", name_);
    // Zero bytes without an error could repeat this loop forever, so it fails as a full disk.
    if (put.value == 0) io::FailWithErrno(ENOSPC, "writing", name_);
    data += put.value;
    size -= put.value;
  }
}

}  // namespace batch
