// End-to-end test of `cmake --install` into a fresh prefix: the program, its
// compressed manual page, the README, the samples and the completion for bash
// land where they belong, and the installed program starts in a terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "program_run.h"
#include "tmux_session.h"

namespace e2e {
namespace {

std::string ReadSource(const std::string& name) {
  std::ifstream file(std::string(PLACEFIX_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(PlacefixInTerminal, InstallsIntoAPrefixAndStartsFromThere) {
  const std::string prefix = directory_.path() + "/prefix";
  const ProgramRun install =
      RunWithoutTerminal({CMAKE_COMMAND, "--install", PLACEFIX_BUILD_DIR, "--prefix", prefix},
                         directory_.path() + "/install.log");
  ASSERT_EQ(install.status, 0) << install.standard_output << install.standard_error;

  const std::string program = prefix + "/bin/placefix";
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
  const ProgramRun unzipped = RunWithoutTerminal(
      {"gzip", "-dc", prefix + "/share/man/man1/placefix.1.gz"}, directory_.path() + "/manual");
  ASSERT_EQ(unzipped.status, 0) << unzipped.standard_error;
  const std::string& manual = unzipped.standard_output;
  EXPECT_NE(manual.find("\n.TH PLACEFIX 1 "), std::string::npos) << manual;
  EXPECT_NE(manual.find("\"placefix " PLACEFIX_VERSION "\""), std::string::npos) << manual;
  EXPECT_EQ(manual.find('@'), std::string::npos) << "a placeholder left in the manual page";
  EXPECT_EQ(testkit::ReadFile(directory_ / "prefix/share/doc/placefix/README.md"),
            ReadSource("README.md"));
  int samples = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(PLACEFIX_SOURCE_DIR) + "/samples")) {
    const std::string name = entry.path().filename();
    EXPECT_EQ(testkit::ReadFile(directory_ / "prefix/share/doc/placefix/samples/" + name),
              ReadSource("samples/" + name))
        << name;
    ++samples;
  }
  EXPECT_GT(samples, 0);

  // bash completes the options and the GEDCOM files from the installed file.
  const std::string completion = prefix + "/share/bash-completion/completions/placefix";
  testkit::WriteFile(directory_ / "gen/Family.GED", "0 HEAD\r\n");
  testkit::WriteFile(directory_ / "gen/notes.txt", "");
  const ProgramRun completed = RunWithoutTerminal(
      {"bash", "-c",
       "source \"$0\"; COMP_CWORD=1; for word in --d gen/; do COMP_WORDS=(placefix \"$word\"); "
       "_placefix; echo \"${COMPREPLY[*]}\"; done",
       completion},
      directory_ / "completion.out", directory_.path());
  EXPECT_EQ(completed.standard_output, "--delete --dry-run --diff\ngen/Family.GED\n")
      << completed.standard_error;

  TmuxSession session(80, 25, directory_.path());
  StartPlacefix(session, "", "", program);
  WaitForIntroduction(session);
  session.Press({"N"});
  ExpectStatus(session, 0);
  ExpectTerminalGivenBack(session);
}

}  // namespace
}  // namespace e2e
