// What every end-to-end test of placefix needs: a scratch directory, the
// command line that runs the built binary from a shell in tmux and records
// how it ended, and the check that the shell got its terminal back.
#ifndef PLACEFIX_TESTS_E2E_FIXTURE_H_
#define PLACEFIX_TESTS_E2E_FIXTURE_H_

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/files.h"
#include "tmux_session.h"

namespace e2e {

inline constexpr const char* kContinueQuestion = "Do you want to continue? (Y/N)";

class PlacefixInTerminal : public ::testing::Test {
 protected:
  // Runs placefix from the shell in the test directory: its process id goes
  // to placefix.pid, its standard error to placefix.err, and the shell then
  // shows "[status N]"; the terminal's modes are kept in stty.before and
  // stty.after. `redirection` is added to the program's own redirections;
  // `setting` stands before the command that starts it, such as "TERM=dumb",
  // "ulimit -f 8;" or "renice -n 19 -p $$ >/dev/null;"; `binary` is the built
  // program unless an installed one is given.
  static void StartPlacefix(TmuxSession& session, const std::string& redirection = "",
                            const std::string& setting = "",
                            const std::string& binary = PLACEFIX_BINARY) {
    ASSERT_TRUE(session.WaitForPrompt()) << "no prompt to type at:\n" << session.Picture();
    session.Type("stty -g >stty.before; sh -c 'echo $$ >placefix.pid; " + setting +
                 " exec \"$0\" 2>placefix.err " + redirection + "' '" + binary +
                 "'; echo \"[status $?]\"; stty -g >stty.after");
    session.Press({"Enter"});
  }

  static void WaitForIntroduction(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(17, 6, kContinueQuestion)) << session.Picture();
  }

  // Waits for the program's end and checks its exit status.
  static void ExpectStatus(TmuxSession& session, int expected) {
    const std::optional<int> status = session.WaitForStatus();
    ASSERT_TRUE(status.has_value()) << "the program did not end:\n" << session.Picture();
    EXPECT_EQ(*status, expected) << session.Picture();
  }

  // After the program ended: the terminal's modes are those the shell had,
  // and a typed command is echoed and runs. The command is typed once the
  // shell shows its prompt again, so that it cannot be echoed while stty runs.
  void ExpectTerminalGivenBack(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForPrompt()) << "the shell's prompt did not come back:\n"
                                         << session.Picture();
    session.Type("echo o''k");
    session.Press({"Enter"});
    EXPECT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
      static const std::regex kOutput(R"(ok\s*)");
      bool echoed = false;
      for (const std::string& row : rows) {
        echoed = echoed || row.find("$ echo o''k") != std::string::npos;
        if (echoed && std::regex_match(row, kOutput)) return true;
      }
      return false;
    })) << "the shell does not echo or run typed commands:\n"
        << session.Picture();
    const std::string before = ReadScratch("stty.before");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(ReadScratch("stty.after"), before) << "the terminal's modes were not restored";
  }

  pid_t PlacefixPid() const { return static_cast<pid_t>(std::stol(ReadScratch("placefix.pid"))); }

  // The contents of file `name` of the test directory; "" when it is missing.
  std::string ReadScratch(const std::string& name) const {
    const std::string path = directory_ / name;
    return testkit::FileExists(path) ? testkit::ReadFile(path) : "";
  }

  testkit::ScopedTempDir directory_;
};

}  // namespace e2e

#endif  // PLACEFIX_TESTS_E2E_FIXTURE_H_
