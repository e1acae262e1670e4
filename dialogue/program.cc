/*
 * Runs the dialogue as a fixed introduction and then a loop of passes, each passing its results on
 * through members. The questions fill settings_, the chooser fills table_, the conversion turns
 * the chosen entry into chosen_, lock_ and run_, and the naming step reads these and decides
 * whether the loop goes on. The steps of a pass depend on that order. Leaving is done by
 * exception, so an early exit needs no return value from the steps in between.
 */
#include "dialogue/program.h"

#include <array>

#include "base/text.h"
#include "chooser/chooser.h"
#include "conversion/conversion_run.h"
#include "dos/pass_names.h"
#include "io/new_file.h"
#include "naming/result_naming.h"
#include "screens/frame.h"
#include "screens/key_question.h"

namespace dialogue {
namespace {

struct RowText {
  int row;
  const char* text;
};

// Row 16 is left out, so a blank row sets the question apart. The question fills columns 6 to 35,
// which is why its key is read at column 38.
constexpr std::array<RowText, 14> kIntroduction = {{
    {3, "This program allows you to modify the place format of GEDCOM files"},
    {4, "before importing them into PAF.  In GEDCOM, the PAF program uses"},
    {5, "commas in place names to determine which location level to place a"},
    {6, "particular part of a place name into.  I wrote this program because"},
    {7, "I found that when I download from the IGI locations are placed in"},
    {8, "the GEDCOM file without leading commas.  This meant that a place"},
    {9, "shown as Christchurch,New Zealand from the IGI ended up in PAF with"},
    {10, "Christchurch in level 1, New Zealand in level 2, and levels 3 and 4"},
    {11, "blank!  Because there are some people who prefer to have their data"},
    {12, "this way, I have also included an option to delete the leading"},
    {13, "commas in a GEDCOM file that has the places formatted so that the"},
    {14, "last location field is always placed in level four by PAF and any"},
    {15, "blank levels are at the beginning."},
    {17, "Do you want to continue? (Y/N)"},
}};

constexpr std::array<const char*, 2> kDistributionNotice = {
    "PLACEFIX is free software: copy it and give it away as you like.",
    "It rewrites a copy of your file; keep a backup of your data all the same.",
};

// The first text is 60 characters long with its trailing blank, so it fills columns 6 to 65 and
// the answer goes at 66. A change of wording must move that column too.
constexpr std::array<RowText, 5> kSplitQuestion = {{
    {8, "Do you want to automatically modify long place names? (Y/N) "},
    {9, "If you select 'Y' here, this program will attempt to modify any place"},
    {10, "name parts it encounters that would be too long to fit in a PAF"},
    {11, "location field.  e.g. 'Frampton on Severn' would be modified so that"},
    {12, "'Frampton' and 'on Severn' were in two separate location fields."},
}};

}  // namespace

std::string NormalisePath(std::string path) {
  // The empty test must come first, since back() on an empty string is undefined.
  if (path.empty() || path.back() == '\\' || path.back() == '/') return path;
  // "gen/data" gets "/", while "data" (no separator) and the mixed "C:\PAF/DATA" both get "\".
  const bool unix_style =
      path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
  path += unix_style ? '/' : '\\';
  return path;
}

// The three references are kept, so the objects behind them must outlive the Program.
Program::Program(console::Console& console, dos::FileSystem& files,
                 dos::CommandInterpreter& interpreter)
    : console_(console), files_(files), interpreter_(interpreter) {}

void Program::PrintAt(int row, int column, std::string_view text) {
  console_.Locate(row, column);
  console_.PrintLine(text);
}

void Program::Exit() { throw base::ProgramEnd(0); }

// Built afresh from the settings on each call, so a changed title or finished flag shows only once
// something draws a new heading.
screens::Heading Program::heading() const {
  return {settings_.title, settings_.finished ? kFinishMarker : kRunningMarker};
}

void Program::DrawScreenFrame() { screens::DrawFrame(console_, heading()); }

// The flag is tested between passes, so a pass that has begun is not cut short by it. The closing
// Exit() keeps the promise not to return.
void Program::Run() {
  ShowIntroduction();
  while (!settings_.finished) RunPass();
  Exit();
}

void Program::ShowIntroduction() {
  DrawScreenFrame();
  for (const auto& [row, text] : kIntroduction) PrintAt(row, 6, text);
  PrintAt(20, 3, kDistributionNotice[0]);
  PrintAt(21, 3, kDistributionNotice[1]);
  if (!screens::AskYesOrNo(console_, 17, 38)) Exit();
}

void Program::AskMode() {
  PrintAt(4, 6, "Do you want to ADD or DELETE leading commas in place lines");
  PrintAt(5, 6, "of the GEDCOM file? (A/D)");
  const bool add = screens::AskKey(console_, 5, 36, "A", "D") == "A";
  settings_.run.mode = add ? conversion::Mode::kInsertCommas : conversion::Mode::kDeleteCommas;
  // The word covers the echoed letter; the new title shows from the next
  // frame on.
  PrintAt(5, 36, add ? "ADD" : "DELETE");
  settings_.title = add ? kInsertTitle : kDeleteTitle;
}

void Program::AskSplit() {
  for (const auto& [row, text] : kSplitQuestion) PrintAt(row, 6, text);
  settings_.run.split = screens::AskYesOrNo(console_, 8, 66);
}

void Program::AskPath() {
  PrintAt(15, 6, "Please enter the path where the GEDCOM file is found");
  PrintAt(16, 6, "e.g. C:\\PAF\\DATA");
  console_.Locate(16, 28);
  settings_.path = NormalisePath(console_.LineEntry());
}

// One frame serves all three questions, which share the screen on rows 4 to 5, 8 to 12 and 15 to
// 16.
void Program::AskPassQuestions() {
  DrawScreenFrame();
  AskMode();
  AskSplit();
  AskPath();
}

namespace {

// The chosen entry's name without its trailing blanks: the base name of the
// pass's files.
std::string ChosenName(const chooser::FileTable& table) {
  return base::RemoveTrailingBlanks(table.at(table.chosen).name);
}

// The file the chosen entry was listed for. An entry that no file was
// listed for (made from a line of another kind) stands for whatever its
// name finds now, which is then missing as a rule.
io::HostFile ChosenFile(const chooser::FileTable& table, const dos::FileSystem& files,
                        const std::string& path) {
  const chooser::FileEntry& entry = table.at(table.chosen);
  // The file recorded at listing time wins over a new lookup, because a short name can change its
  // meaning. "Smith Family.ged" may be listed as SMITHF~1, and a "Smith Fam.ged" added later would
  // then answer to that name.
  if (entry.host) return *entry.host;
  // Plain joining works because the path is empty or already ends in a separator.
  return io::HostFileAt(files.HostPath(path + ChosenName(table) + ".ged"));
}

}  // namespace

void Program::ConvertChosenFile() {
  chosen_ = ChosenFile(table_, files_, settings_.path);
  // Taken before the conversion starts and kept in a member, so it spans both the conversion and
  // the renames.
  lock_ = std::make_unique<io::FileLock>(files_.disk(), chosen_.Path());
  // The callback lets an exit key end the program from inside the run; run_ is then not assigned
  // and no rename follows.
  run_ = conversion::RunConversion(
      files_.disk(), settings_.run, chosen_.Path(), chosen_.PathOf(dos::CopyName(chosen_.name)),
      [this] { console_.CheckPendingExit(); }, chosen_.identity);
}

void Program::NameTheResult() {
  const dos::PassFiles files{chosen_.directory, chosen_.name, run_.input, run_.copy};
  // NameResult returns true when the user wants another file, hence the negation. The heading
  // passed in is built before the flag changes.
  settings_.finished = !naming::NameResult(console_, heading(), files_.disk(), files,
                                           ChosenName(table_), run_.summary, run_.access);
  // Released only after the renames, so the next pass starts without a lock.
  lock_.reset();
}

void Program::RunPass() {
  AskPassQuestions();
  // Every line of the listing counts: the empty prefix at column 1.
  chooser::ChooseFile(console_, heading(), interpreter_, {settings_.path, "", 1}, table_);
  ConvertChosenFile();
  NameTheResult();
  // Mode, split and path need no reset, as the next pass's questions overwrite them before use;
  // the title would otherwise still name the last mode on the first frame.
  settings_.title = kStartTitle;
}

}  // namespace dialogue
