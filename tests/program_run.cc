/*
 * Forks a child that leaves the terminal's session, points its three standard descriptors at
 * /dev/null and two new files, and becomes the program; the parent waits, then reads both files
 * back. Neither file may exist beforehand, because O_EXCL makes the open fail. Exit codes 126
 * (setup) and 127 (exec) carry the child's failures to the parent, which throws on them.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// In the child: the descriptors and session of the run, then the program.
[[noreturn]] void ExecWithoutTerminal(const std::vector<std::string>& arguments,
                                      const std::string& output_path, const std::string& error_path,
                                      const std::string& directory) {
  // A freshly forked child leads no process group, so setsid succeeds and drops the controlling
  // terminal.
  setsid();
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  const int input = open("/dev/null", O_RDONLY);
  const int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  const int error = open(error_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (input < 0 || output < 0 || error < 0) _exit(126);
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(error, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ProgramRun RunWithoutTerminal(const std::vector<std::string>& arguments,
                              const std::string& output_path, const std::string& directory) {
  const std::string error_path = output_path + ".err";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) ExecWithoutTerminal(arguments, output_path, error_path, directory);
  int wait_status = 0;
  // A caught signal can interrupt the wait while the child still runs, so EINTR waits again.
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ProgramRun run;
  // A child ended by SIGTERM (15) gives 128 + 15 = 143, as a shell would report it.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.standard_output = ReadWhole(output_path);
  run.standard_error = ReadWhole(error_path);
  if (run.status == 126 || run.status == 127) {
    throw std::runtime_error("cannot run " + arguments.at(0) + ": " + run.standard_error);
  }
  return run;
}

}  // namespace e2e
