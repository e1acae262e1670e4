// End-to-end tests of placefix used as a command, on real files in a
// temporary directory: what each command line answers, a batch in which
// some files fail, the diff that patch applies, the filter in a pipe, and
// a batch that a signal interrupts.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "testkit/files.h"

namespace e2e {
namespace {

// A small GEDCOM file: with ADD or DELETE one place line and one date line
// change; with ADD and the split two place lines.
constexpr char kFamily[] =
    "0 HEAD\r\n"
    "1 BIRT\r\n"
    "2 DATE Circa 1850\r\n"
    "2 PLAC Frampton on Severn, Gloucestershire, England\r\n"
    "2 PLAC ,,Christchurch,New Zealand\r\n"
    "0 TRLR\r\n";

// The whole standard error of a refused command line, line end included, so that the tests can
// compare it for equality.
std::string Usage(const std::string& problem) {
  return "placefix: " + problem + " (placefix --help shows the usage)\n";
}

// Where the runs' standard output and error go, apart from the files of
// each test.
std::string NextLog() {
  // Static, so one directory serves all tests of the process. Kept out of the tests' own
  // directories, the logs do not show up where a test compares the full list of names.
  static testkit::ScopedTempDir logs;
  static int runs = 0;
  // Counting gives run1, run2 and so on; the tests that open their log with O_EXCL rely on a name
  // not used before.
  return logs / ("run" + std::to_string(++runs));
}

// Runs placefix with `arguments` in `directory`.
ProgramRun Placefix(const testkit::ScopedTempDir& directory,
                    const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {PLACEFIX_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // Running inside the directory lets the arguments, and so the expected messages, name files
  // without a path.
  return RunWithoutTerminal(command, NextLog(), directory.path());
}

// Runs `script` with bash in `directory`; "$0" is placefix.
ProgramRun Shell(const testkit::ScopedTempDir& directory, const std::string& script) {
  // The first argument after the script becomes "$0", which spares quoting the program's path
  // inside it. It has to be bash, as one script reads PIPESTATUS.
  return RunWithoutTerminal({"bash", "-c", script, PLACEFIX_BINARY}, NextLog(), directory.path());
}

std::string Joined(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += " '" + argument + "'";
  return shown;
}

// Each row is one command line with its exit status and the exact text of both streams. Status 1
// stands for a file that could not be handled, 2 for a command line that is refused; with --check
// a file that cannot be read gives 2 as well, since 1 there means that places do not fit.
TEST(CommandMode, EachCommandLineGivesItsStatusAndMessages) {
  const std::string one_and_one = "changed 1 place line and 1 date line of 6 lines";
  const std::string too_long = "; too long for PAF: 1 place line (the first is line 4)\n";
  const std::string kept = "family.ged: " + one_and_one + "; the original is now family.old";
  const std::string copied =
      "family.ged: " + one_and_one + "; the converted copy is new.ged, the original is unchanged";
  const std::string split =
      "family.ged: changed 2 place lines and 1 date line of 6 lines; the original is now "
      "family.old; every place fits PAF\n";
  const std::string would = "family.ged: would change 1 place line and 1 date line of 6 lines";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output;
    std::string error;
  } cases[] = {
      {{"--add", "family.ged"}, 0, kept + too_long, ""},
      {{"-d", "family.ged"}, 0, kept + too_long, ""},
      {{"family.ged", "-a", "--split"}, 0, split, ""},
      {{"-as", "--", "family.ged"}, 0, split, ""},
      {{"-a", "--output", "new.ged", "family.ged"}, 0, copied + too_long, ""},
      {{"-a", "-onew.ged", "family.ged"}, 0, copied + too_long, ""},
      {{"-d", "--output=new.ged", "family.ged"}, 0, copied + too_long, ""},
      {{"-a", "-o", "family.ged", "family.ged"},
       1,
       "",
       "placefix: family.ged: not converted: family.ged already exists\n"},
      {{"-an", "family.ged"}, 0, would + too_long, ""},
      {{"--delete", "--dry-run", "family.ged"}, 0, would + too_long, ""},
      {{"-as", "--check", "family.ged"},
       0,
       "family.ged: every place fits PAF's four levels of 16 characters\n",
       ""},
      {{"-a", "--diff", "missing.ged"},
       1,
       "",
       "placefix: missing.ged: not read: File not found while opening missing.ged\n"},
      {{"-a", "-c", "missing.ged"},
       2,
       "",
       "placefix: missing.ged: not read: File not found while opening missing.ged\n"},
      {{"family.ged"}, 2, "", Usage("no mode: give --add or --delete")},
      {{"-s", "family.ged"}, 2, "", Usage("no mode: give --add or --delete")},
      {{"-a"}, 2, "", Usage("no FILE given")},
      {{"-a", "-d", "family.ged"}, 2, "", Usage("--add and --delete exclude each other")},
      {{"--frobnicate"}, 2, "", Usage("unknown option '--frobnicate'")},
      {{"-ax", "family.ged"}, 2, "", Usage("unknown option '-x'")},
      {{"--add=yes", "family.ged"}, 2, "", Usage("option '--add' takes no value")},
      {{"-a", "family.ged", "-o"}, 2, "", Usage("--output needs the name of the new file")},
      {{"-a", "-o", "new.ged", "family.ged", "other.ged"},
       2,
       "",
       Usage("--output takes one FILE only")},
      {{"-a", "--diff", "-n", "family.ged"},
       2,
       "",
       Usage("--diff and --dry-run exclude each other")},
      {{"-a", "-c", "--diff", "family.ged"}, 2, "", Usage("--check and --diff exclude each other")},
      {{"-a", "-", "family.ged"}, 2, "", Usage("- (standard input) must be the only FILE")},
      {{"-a", "--diff", "-"}, 2, "", Usage("- (standard input) cannot be used with --diff")},
      {{"-a", "--help"}, 2, "", Usage("--help must stand alone")},
  };
  for (const auto& c : cases) {
    // A new directory for each row: a conversion renames family.ged to family.old, and a
    // family.old left by one row would stand in the way of the next.
    testkit::ScopedTempDir directory;
    testkit::WriteFile(directory / "family.ged", kFamily);
    const ProgramRun run = Placefix(directory, c.arguments);
    EXPECT_EQ(run.status, c.status) << Joined(c.arguments);
    EXPECT_EQ(run.standard_output, c.output) << Joined(c.arguments);
    EXPECT_EQ(run.standard_error, c.error) << Joined(c.arguments);
  }
}

// One run meets a missing file, a folder, a FIFO, a taken name and a lock between two files that
// convert. The last argument, b.GED, shows that the batch goes on after failures, and the final
// tree shows that no content was lost.
TEST(CommandMode, ABatchConvertsEveryFileItCanAndLosesNothing) {
  testkit::ScopedTempDir directory;
  for (const char* name : {"a.ged", "taken.ged", "b.GED"})
    testkit::WriteFile(directory / name, kFamily);
  // The name the original of taken.ged would get is in use, so that conversion succeeds but its
  // renaming cannot.
  testkit::WriteFile(directory / "taken.old", "an earlier original");
  ASSERT_EQ(mkdir((directory / "folder.ged").c_str(), 0700), 0);
  // Nothing writes to this FIFO, so a plain blocking open for reading would hang the batch; the
  // run has to report it instead.
  ASSERT_EQ(mkfifo((directory / "pipe.ged").c_str(), 0600), 0);
  // The expected bytes come from converting the same text alone in a second directory. The batch
  // is thus compared with a single run and not with text written out here.
  testkit::ScopedTempDir converted;
  testkit::WriteFile(converted / "family.ged", kFamily);
  ASSERT_EQ(Placefix(converted, {"-a", "family.ged"}).status, 0);
  const std::string after = testkit::ReadFile(converted / "family.ged");

  // Another PLACEFIX holds locked.ged.
  testkit::WriteFile(directory / "locked.ged", kFamily);
  // flock ties the lock to this open file, so the descriptor must stay open until the run is over.
  // An exclusive lock can be had on a file opened for reading.
  const int held = open((directory / "locked.ged").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const ProgramRun run = Placefix(directory, {"-a", "a.ged", "missing.ged", "folder.ged",
                                              "pipe.ged", "taken.ged", "locked.ged", "b.GED"});
  close(held);
  // One failure is enough for status 1, although a.ged and b.GED were converted.
  EXPECT_EQ(run.status, 1);
  // Standard output tells of the files converted and renamed, in the order of the arguments. The
  // case of the extension carries over: b.GED becomes b.OLD, a.ged becomes a.old.
  EXPECT_EQ(run.standard_output,
            "a.ged: changed 1 place line and 1 date line of 6 lines; the original is now a.old; "
            "too long for PAF: 1 place line (the first is line 4)\n"
            "b.GED: changed 1 place line and 1 date line of 6 lines; the original is now b.OLD; "
            "too long for PAF: 1 place line (the first is line 4)\n");
  // taken.ged is reported here too: its converted copy exists, but under the name taken.mod.
  EXPECT_EQ(run.standard_error,
            "placefix: missing.ged: not converted: File not found while opening missing.ged\n"
            "placefix: folder.ged: not converted: Path/File access error while opening "
            "folder.ged\n"
            "placefix: pipe.ged: not converted: Path/File access error while opening pipe.ged\n"
            "placefix: taken.ged: converted, but not renamed: A file named taken.old already "
            "exists. The original is taken.ged, the converted copy taken.mod.\n"
            "placefix: locked.ged: not converted: locked.ged is in use by another PLACEFIX; "
            "nothing was converted. (locking locked.ged)\n");
  // The FIFO, still one, goes before the tree is read, which would wait on it.
  struct stat fifo;
  ASSERT_EQ(lstat((directory / "pipe.ged").c_str(), &fifo), 0);
  EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
  ASSERT_EQ(unlink((directory / "pipe.ged").c_str()), 0);
  const std::map<std::string, std::string> tree = testkit::DirectoryTree(directory.path());
  const std::map<std::string, std::string> expected = {
      {"a.ged", after},        {"a.old", kFamily},
      {"b.GED", after},        {"b.OLD", kFamily},
      {"folder.ged", "<dir>"}, {"taken.ged", kFamily},
      {"taken.mod", after},    {"taken.old", "an earlier original"},
      {"locked.ged", kFamily},
  };
  // Comparing the whole map also catches a file left over, such as a temporary one, besides wrong
  // contents.
  EXPECT_EQ(tree, expected);
}

// Place lines only, some MiB of them.
std::string EveryLineAPlace() {
  // A line has 25 bytes, so the loop stops after 251659 of them, the first count that reaches 6
  // MiB (6291456 bytes). As no line between them stays the same, the diff cannot break them into
  // several hunks.
  std::string text;
  while (text.size() < (std::size_t{6} << 20)) text += "2 PLAC Leeds, Yorkshire\r\n";
  return text + "0 TRLR\r\n";
}

// The diff of each file, applied by patch to a copy of it, gives what the
// conversion writes, byte for byte.
TEST(CommandMode, TheDiffAppliedByPatchGivesTheConvertedFile) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"CR LF ends, bytes that are not UTF-8, no end on the last line",
       "0 HEAD\r\n1 NOTE caf\xE9 \xFF\xFE\r\n2 PLAC London, England\r\n2 DATE circa 1800\r\n"
       "1 A\r\n1 B\r\n1 C\r\n1 D\r\n1 E\r\n1 F\r\n1 G\r\n1 H\r\n2 PLAC M\xFCnchen\r\n1 I\r\n"
       "2 PLAC Rome\r\n0 TRLR"},
      {"LF ends, a change on the first line and one far from it",
       "2 PLAC First\n1 A\n1 B\n1 C\n1 D\n1 E\n1 F\n1 G\n1 H\n2 PLAC Last\n0 TRLR\n"},
      {"line ends of every kind, which take the first line's",
       "0 HEAD\r\n1 A\n2 PLAC Here\r1 B\r\n2 DATE PRE 1900\n\n0 TRLR\n"},
      {"a byte 26 with padding after the last line",
       "0 HEAD\r\n2 PLAC Leeds\r\n0 TRLR\r\n\x1A\x1A\r\n"},
      {"one hunk of many MiB, every line changed", EveryLineAPlace()},
  };
  for (const auto& c : cases) {
    testkit::ScopedTempDir directory;
    testkit::WriteFile(directory / "family.ged", c.text);
    // The diff is taken first, from the untouched file. The conversion below writes to a new name
    // with -o, so both start from the same bytes.
    const ProgramRun diff = Placefix(directory, {"-a", "--diff", "family.ged"});
    // Without a good diff the steps below would fail for reasons that say nothing, so the case
    // ends here.
    ASSERT_EQ(diff.status, 0) << c.what << ": " << diff.standard_error;
    EXPECT_EQ(diff.standard_error, "") << c.what;
    EXPECT_TRUE(diff.standard_output.starts_with("--- family.ged\t")) << c.what;
    EXPECT_NE(diff.standard_output.find("\n+++ family.ged\t"), std::string::npos) << c.what;
    ASSERT_EQ(Placefix(directory, {"-a", "-o", "converted.ged", "family.ged"}).status, 0);
    testkit::WriteFile(directory / "patched.ged", c.text);
    testkit::WriteFile(directory / "changes.diff", diff.standard_output);
    // The file to patch is named outright, so patch does not have to find it from the diff's
    // header lines, which say family.ged. With -s it is silent unless something goes wrong.
    const ProgramRun patch = RunWithoutTerminal(
        {"patch", "-s", "-i", directory / "changes.diff", directory / "patched.ged"}, NextLog());
    EXPECT_EQ(patch.status, 0) << c.what << ":\n" << patch.standard_output << diff.standard_output;
    // Equality of whole files covers line ends, stray bytes and a missing last line end as well as
    // the text.
    EXPECT_EQ(testkit::ReadFile(directory / "patched.ged"),
              testkit::ReadFile(directory / "converted.ged"))
        << c.what << ":\n"
        << diff.standard_output;
  }
}

// Where line ends do not change, the hunks are those of `diff -u`.
TEST(CommandMode, TheDiffHasTheHunksOfDiffU) {
  testkit::ScopedTempDir directory;
  std::string text = "0 HEAD\r\n";
  for (int i = 0; i < 30; ++i) {
    text += i % 7 == 3 ? "2 PLAC Town " + std::to_string(i) + ", Shire\r\n" : "1 NOTE x\r\n";
  }
  // The last line has no line end, which diff -u marks with a line of its own in a hunk that
  // reaches it. The date line just before it brings it into the context.
  text += "2 DATE Circa 1900\r\n0 TRLR";
  testkit::WriteFile(directory / "family.ged", text);
  const ProgramRun diff = Placefix(directory, {"-d", "--split", "--diff", "family.ged"});
  ASSERT_EQ(Placefix(directory, {"-d", "-s", "-o", "converted.ged", "family.ged"}).status, 0);
  const ProgramRun gnu = RunWithoutTerminal({"diff", "-u", "family.ged", "converted.ged"},
                                            NextLog(), directory.path());
  // diff ends with 1 when the files differ. A 0 would mean that nothing was converted, and the
  // comparison of hunks below would prove nothing.
  ASSERT_EQ(gnu.status, 1) << gnu.standard_error;
  // Drops the "---" and "+++" lines, whose names and times differ between the two outputs. Each
  // round moves `at` just past one line end, so after two rounds it stands at the first "@@".
  const auto hunks = [](const std::string& diff_output) {
    std::size_t at = 0;
    for (int headers = 0; headers < 2 && at != std::string::npos; ++headers)
      at = diff_output.find('\n', at) + 1;
    return diff_output.substr(at);
  };
  EXPECT_EQ(hunks(diff.standard_output), hunks(gnu.standard_output));
  testkit::WriteFile(directory / "same.ged", "0 HEAD\r\n0 TRLR\r\n");
  const ProgramRun same = Placefix(directory, {"-a", "--diff", "same.ged"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.standard_output, "") << "a file with no change prints nothing";
}

// A text of many lines, larger than any pipe holds.
std::string LargeFamily() {
  // Each round adds 38 bytes to the 7 of the first line, so 110377 rounds pass 4 MiB. The size
  // keeps a writer busy after its reader has gone, and a conversion running long enough to be
  // caught in the middle.
  std::string text = "0 HEAD\n";
  while (text.size() < (std::size_t{4} << 20)) text += "1 BIRT\n2 DATE Circa 1850\n2 PLAC Leeds\n";
  return text + "0 TRLR\n";
}

// Three pipelines: one that runs to its end, one whose reader leaves early and one whose output
// cannot take a byte. The converted file from an ordinary run is the measure for the first.
TEST(CommandMode, TheFilterConvertsAPipeAndEndsQuietlyWhenItsReaderDoes) {
  testkit::ScopedTempDir directory;
  testkit::WriteFile(directory / "large.ged", LargeFamily());
  ASSERT_EQ(Placefix(directory, {"-d", "-s", "-o", "converted.ged", "large.ged"}).status, 0);

  // cat makes standard input a real pipe, with no size to ask for and no way to seek. The status
  // of a pipeline is that of its last command, here placefix.
  const ProgramRun filter = Shell(directory, "cat large.ged | \"$0\" -d -s - >filtered.ged");
  EXPECT_EQ(filter.status, 0);
  // Joined, the two streams are empty only when both are; the converted text went to filtered.ged.
  EXPECT_EQ(filter.standard_output + filter.standard_error, "");
  EXPECT_EQ(testkit::ReadFile(directory / "filtered.ged"),
            testkit::ReadFile(directory / "converted.ged"));

  // head reads one block and goes; placefix, with megabytes left to write,
  // ends as cat ends: by SIGPIPE, without a word.
  const ProgramRun closed = Shell(directory,
                                  "cat large.ged | \"$0\" -a - | head -c 10 >/dev/null; "
                                  "echo \"${PIPESTATUS[1]}\"");
  // PIPESTATUS[1] is the second command of the pipeline, placefix. bash gives 128 plus the signal
  // number for a command that a signal killed, so with SIGPIPE being 13 the line reads 141.
  EXPECT_EQ(closed.standard_output, std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(closed.standard_error, "");

  // Writing to /dev/full fails with the error of a full disk, so this case needs no disk that is
  // really full.
  const ProgramRun full = Shell(directory, "\"$0\" -a - <large.ged >/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.standard_error, "placefix: Disk full while writing standard output\n");
  // The filter leaves no working file behind, in none of the three runs.
  EXPECT_EQ(testkit::NamesIn(directory.path()),
            (std::vector<std::string>{"converted.ged", "filtered.ged", "large.ged"}));
}

// --check of a file whose misfits are known, in both modes, with and
// without the split: each as the run would write it, and as many as the
// run itself counts.
TEST(CommandMode, TheCheckSaysWhichPlacesWouldStillNotFitPaf) {
  testkit::ScopedTempDir directory;
  testkit::WriteFile(directory / "check.ged",
                     "0 HEAD\r\n"
                     "2 PLAC Frampton on Severn, Gloucestershire, England\r\n"
                     "2 PLAC a,b,c,d,e\r\n"
                     "2 PLAC ,,Christchurch,New Zealand\r\n"
                     "2 PLAC Stratford upon Avon Warwickshire England\r\n"
                     "0 TRLR\r\n"
                     "2 PLAC M\xC3\xBCnchen-Schwabing-Nord");
  // The mode decides the part's number: -a fills the place up to four levels from the left, so the
  // first of three parts becomes part 2, while with -d it stays part 1.
  const auto frampton = [](char part) {
    return "check.ged:2: part " + std::string(1, part) +
           ", \"Frampton on Severn\", has 18 characters, more than 16\n";
  };
  // With no comma the whole line is one part of 40 characters. With -a three empty levels go
  // before it and it becomes part 4; with -d it is part 1. The split breaks it up, so it is
  // missing from the rows with the split.
  const auto stratford = [](char part) {
    return "check.ged:5: part " + std::string(1, part) +
           ", \"Stratford upon Avon Warwickshire England\", has 40 characters, more than 16\n";
  };
  // Five parts of one character: here their number is the misfit, and neither mode nor the split
  // mends it.
  const std::string parts = "check.ged:3: 5 parts, more than 4\n";
  const std::string last =
      "check.ged:7: part 1, \"M\xC3\xBCnchen-Schwabing-Nord\", has 22 characters, more than 16\n";
  const std::string four =
      "check.ged: 4 place lines that do not fit PAF's four levels of 16 characters\n";
  const std::string two =
      "check.ged: 2 place lines that do not fit PAF's four levels of 16 characters\n";
  const struct {
    std::vector<std::string> options;
    std::string output;
    std::string counted;  // what the dry run's line says of them
  } cases[] = {
      {{"-a"},
       frampton('2') + parts + stratford('4') + last + four,
       "too long for PAF: 4 place lines (the first is line 2)"},
      {{"-d"},
       frampton('1') + parts + stratford('1') + last + four,
       "too long for PAF: 4 place lines (the first is line 2)"},
      {{"-a", "-s"}, parts + last + two, "too long for PAF: 2 place lines (the first is line 3)"},
      {{"--delete", "--split"},
       parts + last + two,
       "too long for PAF: 2 place lines (the first is line 3)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--check", "check.ged"});
    const ProgramRun check = Placefix(directory, arguments);
    // For --check, status 1 says that some place does not fit; it is not an error, so standard
    // error stays empty.
    EXPECT_EQ(check.status, 1) << Joined(arguments);
    EXPECT_EQ(check.standard_output, c.output) << Joined(arguments);
    EXPECT_EQ(check.standard_error, "") << Joined(arguments);
    // Swaps "--check", the last argument but one, for "-n": {"-a", "--check", "check.ged"} becomes
    // {"-a", "-n", "check.ged"}, the same run in all other respects.
    arguments.end()[-2] = "-n";
    const ProgramRun dry_run = Placefix(directory, arguments);
    EXPECT_TRUE(dry_run.standard_output.ends_with(c.counted + "\n")) << dry_run.standard_output;
  }
  // Neither the checks nor the dry runs may create a file.
  EXPECT_EQ(testkit::NamesIn(directory.path()), std::vector<std::string>{"check.ged"});
}

// Whether process `pid` has a handler of its own for `signal_number`.
bool Catches(pid_t pid, int signal_number) {
  // When the process is gone the file cannot be opened, the loop does not run and the answer is
  // false.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigCgt:")) continue;
    // The mask is in hexadecimal, after the 7 characters of "SigCgt:" and blanks that stoull
    // skips. Signal n is bit n - 1: SIGTERM, 15, is bit 14, so a mask with 0x4000 in it counts as
    // caught.
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    return (caught >> (signal_number - 1) & 1) != 0;
  }
  return false;
}

// SIGTERM while the filter waits on a pipe that gives nothing ends it at
// once, with a word, as it would end a batch.
TEST(CommandMode, AFilterWaitingOnItsPipeEndsAtOnceOnASignal) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  // Named before the fork, so that the child that writes the log and the parent that reads it
  // agree on the path.
  const std::string errors = NextLog();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // _exit ends the child without the exit handlers and buffered output it shares with the test
    // process. 126 and 127 tell a failed setup from a failed exec.
    if (out < 0 || err < 0) _exit(126);
    dup2(input[0], STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Otherwise placefix would itself hold a write end of the pipe it reads, and could not meet
    // its end even after the parent closed the other.
    close(input[1]);
    execl(PLACEFIX_BINARY, PLACEFIX_BINARY, "-a", "-", nullptr);
    _exit(127);
  }
  close(input[0]);
  // Once it handles SIGTERM it is past its start; the pipe stays open.
  int status = 0;
  // A signal sent too early would kill the process by default, without a message. Handlers do not
  // survive exec, so a caught SIGTERM shows that placefix has installed its own. The look with
  // WNOHANG gives 0 while the child lives and stops the test from looping on one that has ended.
  while (!Catches(pid, SIGTERM)) {
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the filter ended on its own";
  }
  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Closed after the child has ended, so the end of the input cannot be what made it stop.
  close(input[1]);
  // The process has to exit by itself, with 128 + 15 = 143 as its status, and not be killed by the
  // signal: a killed one could not have written its message.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(testkit::ReadFile(errors), "placefix: interrupted while converting standard input\n");
}

// Whether process `pid` has the file `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* stream = opendir(fds.c_str());
  if (stream == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(stream)) {
    // readlink adds no terminating null, so the string is built from the size it returns. A failed
    // call, as for the entries "." and "..", gives -1 and is passed over.
    char target[PATH_MAX];
    const ssize_t size = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    // The kernel gives the full path of the open file, so `path` must be absolute and free of
    // symbolic links to match.
    found = found || (size > 0 && std::string(target, static_cast<std::size_t>(size)) == path);
  }
  closedir(stream);
  return found;
}

// SIGTERM while the second file of three is being read: the first stays
// converted, the second and third as they were, nothing else is left.
TEST(CommandMode, AnInterruptedBatchLeavesTheFileItWasConvertingAsItWas) {
  testkit::ScopedTempDir directory;
  const std::string large = LargeFamily();
  testkit::WriteFile(directory / "a.ged", kFamily);
  // The size matters: with a small file, the moment in which b.ged is open would be too short to
  // catch.
  testkit::WriteFile(directory / "b.ged", large);
  testkit::WriteFile(directory / "c.ged", kFamily);
  const std::string output = NextLog();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    const int err = open((output + ".err").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // The logs are opened before the change of directory, and the batch then names its files
    // without a path, as the expected messages do.
    if (out < 0 || err < 0 || chdir(directory.path().c_str()) != 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execl(PLACEFIX_BINARY, PLACEFIX_BINARY, "-a", "a.ged", "b.ged", "c.ged", nullptr);
    _exit(127);
  }
  // Once it is seen reading b.ged it is stopped, and when it still reads
  // b.ged then, it gets the signal.
  bool interrupted = false;
  int status = 0;
  while (!interrupted) {
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the batch ended before it was interrupted";
    if (!HasOpen(pid, directory / "b.ged")) continue;
    // Looking and then signalling would leave a gap in which the program could finish b.ged.
    // Stopped, it cannot move on between the second look and the signal. The wait with WUNTRACED
    // returns once the stop has taken effect.
    kill(pid, SIGSTOP);
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the batch ended before it was interrupted";
    // When b.ged was closed in the meantime, no signal is sent; the process goes on and the loop
    // looks again.
    interrupted = HasOpen(pid, directory / "b.ged");
    // A stopped process does not handle SIGTERM yet: the signal stays pending until SIGCONT lets
    // it run.
    if (interrupted) kill(pid, SIGTERM);
    kill(pid, SIGCONT);
  }
  do {
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  } while (!WIFEXITED(status) && !WIFSIGNALED(status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  // One line, for a.ged: neither b.ged nor c.ged may be reported as converted.
  EXPECT_EQ(testkit::ReadFile(output),
            "a.ged: changed 1 place line and 1 date line of 6 lines; the original is now a.old; "
            "too long for PAF: 1 place line (the first is line 4)\n");
  EXPECT_EQ(testkit::ReadFile(output + ".err"),
            "placefix: b.ged: interrupted; the file is unchanged\n");
  // a.old is the one new name. An unfinished copy of b.ged would show up here.
  EXPECT_EQ(testkit::NamesIn(directory.path()),
            (std::vector<std::string>{"a.ged", "a.old", "b.ged", "c.ged"}));
  EXPECT_EQ(testkit::ReadFile(directory / "b.ged"), large);
  EXPECT_EQ(testkit::ReadFile(directory / "c.ged"), kFamily);
}

}  // namespace
}  // namespace e2e
