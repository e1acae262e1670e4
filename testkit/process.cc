/*
 * Runs a function in a forked child and brings its string back through a pipe, and finds a
 * process's open but nameless files through /proc.
 */
#include "testkit/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testkit {

std::string InChildProcess(const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    const std::string message = body();
    const bool sent = ::write(pipe_ends[1], message.data(), message.size()) ==
                      static_cast<ssize_t>(message.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string message;
  char chunk[256];
  // Ends when no write end is open any more, which is why the parent has closed its own. Reading
  // comes before waitpid: a child whose message overfills the pipe would otherwise never exit.
  for (ssize_t got; (got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
    message.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return message;
}

std::optional<std::string> UnnamedFileOf(pid_t pid, const std::string& dir) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // Linux adds " (deleted)" to the link target of an open file without a name. The slash after
    // `dir` keeps "/tmp/ab/x" from matching "/tmp/a".
    if (!error && target.starts_with(dir + "/") && target.ends_with(" (deleted)"))
      return entry.path().string();
  }
  return std::nullopt;
}

}  // namespace testkit
