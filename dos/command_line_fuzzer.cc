// Quotes two arbitrary names as the program does for a REN command line and
// checks that taking the line apart gives back exactly those two names as
// the two arguments, whatever bytes they hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dos/command_interpreter.h"

namespace {

void Require(bool holds, const char* what, const std::string& line) {
  if (holds) return;
  std::fprintf(stderr, "%s fails for the command line [%s]\n", what, line.c_str());
  std::abort();
}

}  // namespace

// The first byte tells where the first name ends in the rest of the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.empty() ? 0 : data[0] % (rest.size() + 1);
  const std::string first(rest.substr(0, split));
  const std::string second(rest.substr(split));
  const std::string line = "ren " + dos::QuoteArgument(first) + " " + dos::QuoteArgument(second);
  const dos::Command command = dos::ParseCommandLine(line);
  Require(command.outcome.done(), "the quoted line is taken apart", line);
  Require(command.verb == "REN", "the command word", line);
  Require(command.arguments == std::vector<std::string>{first, second},
          "exactly the two names as arguments", line);
  Require(!command.output.has_value(), "no redirection", line);
  return 0;
}
