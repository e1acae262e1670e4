#include "dos/command_interpreter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "base/failure.h"
#include "base/text.h"

namespace dos {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUnquotedPunctuation = "\\/:._-~*?";
// Listing columns, 1-based: the size ends at column 22 and may reach back
// to column 10 (over the extension) before its leading digits are dropped.
constexpr std::size_t kSizeEndColumn = 22;
constexpr std::size_t kSizeFirstColumn = 10;

struct Word {
  std::string text;
  bool is_redirection = false;
};

// The words of a command line, or why it cannot be taken apart.
struct SplitLine {
  std::vector<Word> words;
  base::Outcome outcome;
};

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Refused when `c`, met outside quotes, makes the line one this interpreter
// refuses; done when it is an ordinary character of a word.
base::Outcome CheckUnquoted(char c) {
  if (c == '<' || c == '|' || c == '&') {
    return base::Outcome::Refused(std::string("The character ") + c +
                                  " (input, pipe or a second command) is not supported.");
  }
  if (IsControl(c)) return base::Outcome::Refused("The command line holds a control character.");
  return base::Outcome::Done();
}

// Takes a command line apart into words, one character at a time.
class WordSplitter {
 public:
  SplitLine Split(std::string_view line) {
    for (std::size_t i = 0; i < line.size() && split_.outcome.done(); ++i) {
      const bool doubled = i + 1 < line.size() && line[i + 1] == line[i];
      if (Take(line[i], doubled)) ++i;
    }
    if (quoted_ && split_.outcome.done())
      split_.outcome = base::Outcome::Refused("A quotation mark is not closed.");
    EndWord();
    return std::move(split_);
  }

 private:
  // Takes `c`; true when it took the next character (the same one) too.
  bool Take(char c, bool doubled) {
    if (quoted_ && c == '"' && doubled) {
      word_ += '"';
      return true;
    }
    if (c == '"') {
      quoted_ = !quoted_;
      in_word_ = true;
    } else if (quoted_) {
      word_ += c;
    } else if (c == ' ' || c == '\t') {
      EndWord();
    } else if (c == '>') {
      EndWord();
      if (doubled) split_.outcome = base::Outcome::Refused("Appending with >> is not supported.");
      split_.words.push_back(Word{">", true});
    } else if (split_.outcome = CheckUnquoted(c); split_.outcome.done()) {
      word_ += c;
      in_word_ = true;
    }
    return false;
  }

  void EndWord() {
    if (in_word_) split_.words.push_back(Word{word_, false});
    word_.clear();
    in_word_ = false;
  }

  SplitLine split_;
  std::string word_;
  bool in_word_ = false;  // a word has begun, possibly an empty one ("")
  bool quoted_ = false;
};

Command ParseCommand(const std::vector<Word>& words) {
  Command command;
  if (words.empty())
    return Command{"", {}, std::nullopt, base::Outcome::Refused("The command line is empty.")};
  if (words[0].is_redirection)
    return Command{
        "", {}, std::nullopt, base::Outcome::Refused("The command line has no command.")};
  command.verb = base::UpperCase(words[0].text);
  for (std::size_t i = 1; i < words.size() && command.outcome.done(); ++i) {
    if (!words[i].is_redirection) {
      command.arguments.push_back(words[i].text);
    } else if (command.output || i + 1 >= words.size() || words[i + 1].is_redirection) {
      command.outcome =
          base::Outcome::Refused("A redirection needs exactly one file name after >.");
    } else if (i + 2 < words.size()) {
      command.outcome =
          base::Outcome::Refused("Nothing may follow the file name of a redirection.");
    } else {
      command.output = words[++i].text;
    }
  }
  return command;
}

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Columns 24-39 of an entry: "mm-dd-yy", two blanks, "hh:mm" on the 12-hour
// clock and "a" or "p"; the month, the day and the hour show a blank in place
// of a leading zero (" 3- 7-94   9:05p").
std::string DateAndTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%2d-%2d-%02d  %2d:%02d%c", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  return text;
}

// One entry of the listing: base 1-8, extension 10-12, size right-aligned
// ending at 22 ("<DIR>" at 14-18 for a directory), date 24-31, time 34-39.
std::string ListingLine(const ListedFile& file) {
  std::string line = PadRight(file.dos_name.base, 8) + " " + PadRight(file.dos_name.extension, 3);
  line.resize(kSizeEndColumn, ' ');
  const std::string size = file.is_directory ? "<DIR>    " : std::to_string(file.size);
  const std::size_t shown = std::min(size.size(), kSizeEndColumn - kSizeFirstColumn + 1);
  line.replace(kSizeEndColumn - shown, shown, size.substr(size.size() - shown));
  return line + " " + DateAndTime(file.modified);
}

// `text` with control characters shown as "?", so that a directory name
// holding a line end cannot start a line of its own in the listing.
std::string Printable(std::string text) {
  std::replace_if(text.begin(), text.end(), IsControl, '?');
  return text;
}

std::string ListingText(const Listing& listing) {
  std::string text;
  const auto add_line = [&](std::string_view line) { (text += line) += kLineEnd; };
  add_line("");
  add_line(" Directory of " + Printable(listing.host_directory));
  add_line("");
  std::uintmax_t bytes = 0;
  for (const ListedFile& file : listing.files) {
    add_line(ListingLine(file));
    bytes += file.size;
  }
  if (listing.files.empty()) add_line(" File not found");
  char totals[64];
  std::snprintf(totals, sizeof totals, " %8zu file(s) %12ju bytes", listing.files.size(), bytes);
  add_line(totals);
  return text;
}

base::Outcome RunDir(FileSystem& files, const Command& command, std::optional<Listing>& listed) {
  using base::Outcome;
  if (!command.output)
    return Outcome::Refused("DIR needs a file to write its listing to (> name).");
  if (command.arguments.size() > 1) return Outcome::Refused("DIR takes one file pattern.");
  const std::string pattern = command.arguments.empty() ? "*" : command.arguments[0];
  Outcome outcome;
  std::string text;
  listed.reset();
  try {
    listed = files.ListGedFiles(pattern);
    text = ListingText(*listed);
    if (listed->files.empty())
      outcome = Outcome::Refused("No file matches " + Printable(pattern) + ".");
  } catch (const base::Failure&) {
    text = std::string(" Path not found") + std::string(kLineEnd);
    outcome = Outcome::Refused("The directory of " + Printable(pattern) + " was not found.");
  }
  files.WriteFile(*command.output, text);
  return outcome;
}

base::Outcome RunRen(FileSystem& files, const Command& command) {
  if (command.output) return base::Outcome::Refused("REN writes nothing to redirect.");
  if (command.arguments.size() != 2)
    return base::Outcome::Refused("REN needs a file name and a new name.");
  return files.Rename(command.arguments[0], command.arguments[1]);
}

bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || std::any_of(argument.begin(), argument.end(), [](char c) {
           const bool alphanumeric =
               (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           return !alphanumeric && kUnquotedPunctuation.find(c) == std::string_view::npos;
         });
}

}  // namespace

Command ParseCommandLine(std::string_view command_line) {
  SplitLine split = WordSplitter().Split(command_line);
  if (split.outcome.refused()) return Command{"", {}, std::nullopt, std::move(split.outcome)};
  return ParseCommand(split.words);
}

CommandInterpreter::CommandInterpreter(FileSystem& files) : files_(files) {}

base::Outcome CommandInterpreter::Run(std::string_view command_line) {
  const Command command = ParseCommandLine(command_line);
  if (command.outcome.refused()) return command.outcome;
  if (command.verb == "DIR") return RunDir(files_, command, last_listing_);
  if (command.verb == "REN") return RunRen(files_, command);
  return base::Outcome::Refused(Printable(command.verb) +
                                " is not a command this program can run (only DIR and REN).");
}

std::string QuoteArgument(std::string_view argument) {
  if (!NeedsQuotes(argument)) return std::string(argument);
  std::string quoted = "\"";
  for (const char c : argument) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace dos
