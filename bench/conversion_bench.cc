// Speed and memory of the conversion run beside `cat f > g; sync g` of the
// same file in the same iteration, on generated GEDCOM files of several
// sizes, line ends and shapes (bench/bench_files.h); the time the run takes
// to end once the exit key is noticed; and the line layer and the line
// conversion alone.
//
// --sizes_mib=1,40,400 (the default) picks the sizes of the ProgramPath
// cases, 4096 among them where the disk has room for three such files;
// --family_mib=N (400) the size of the file of the other cases. Files are
// written when a case first needs them, one at a time. --workers=N sets
// the threads that convert pieces beside the run's own (0: none) where a
// case takes the program's default.
// --write_family_file=PATH writes a file only, for timing the program as a
// whole process (bench/pass_driver.cc): of --family_mib=N MiB, with
// --file_shape=family|nul|long and --file_ends=crlf|lf|cr.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/commands.h"
#include "batch/request.h"
#include "batch/stop_signals.h"
#include "batch/stream.h"
#include "bench/bench_files.h"
#include "conversion/conversion_run.h"
#include "dos/file_system.h"
#include "io/sequential_file.h"
#include "testkit/files.h"

namespace {

using bench::BenchFiles;
using bench::FileKind;
using Clock = std::chrono::steady_clock;

io::PosixDisk disk;

// Starts a new peak of the resident set (Linux: "5" to clear_refs).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak resident set since the last reset, in KiB (VmHWM).
double PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
  }
  return 0;
}

// The buffer of GNU cat: it reads and writes 128 KiB at a time.
constexpr std::size_t kCatBufferSize = std::size_t{128} << 10;

// What `cat from > to`, then when `sync` `sync to`, does: read() and
// write() through cat's buffer, fsync, close.
void PlainCopy(const std::string& from, const std::string& to, bool sync) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) throw std::runtime_error("cannot open the copy's files");
  std::vector<char> buffer(kCatBufferSize);
  for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
    if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
      throw std::runtime_error("short write");
    }
  }
  if ((sync && ::fsync(out) != 0) || ::close(out) != 0 || ::close(in) != 0) {
    throw std::runtime_error("cannot close the copy");
  }
}

void ReportBytesAndMemory(benchmark::State& state, std::uint64_t file_size, double peak_kib) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size));
  state.counters["peak_rss_MiB"] = peak_kib / 1024;
  state.counters["file_MiB"] = static_cast<double>(file_size) / (1 << 20);
}

// The median of `values`, which are not empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_PlainCopy(benchmark::State& state, BenchFiles* files, FileKind kind, bool sync) {
  const std::string& input = files->Input(kind);
  double peak = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    PlainCopy(input, files->output(), sync);
    peak = std::max(peak, PeakMemoryKiB());
  }
  ReportBytesAndMemory(state, files->size(), peak);
}

// The run as the program calls it; with `counting` false, the same run
// without the summary for the rename question, to show what counting costs.
void BM_RunConversion(benchmark::State& state, BenchFiles* files, FileKind kind,
                      conversion::RunSettings settings, conversion::RunTuning tuning, bool counting,
                      bool fit_check) {
  const std::string& input = files->Input(kind);
  double peak = 0;
  std::int64_t calls = 0;
  conversion::RunSummary summary;
  tuning.summary = counting;
  tuning.fit_check = fit_check;
  for (auto _ : state) {
    ResetPeakMemory();
    summary =
        conversion::RunConversion(
            disk, settings, input, files->output(), [&calls] { ++calls; }, std::nullopt, tuning)
            .summary;
    peak = std::max(peak, PeakMemoryKiB());
  }
  ReportBytesAndMemory(state, files->size(), peak);
  // What the run counted for the rename question.
  state.counters["lines"] = static_cast<double>(summary.lines);
  state.counters["changed_lines"] =
      static_cast<double>(summary.places_changed + summary.dates_changed);
  state.counters["places_too_long"] = static_cast<double>(summary.places_too_long);
  state.counters["between_lines_per_MiB"] = static_cast<double>(calls) /
                                            static_cast<double>(state.iterations()) /
                                            (static_cast<double>(files->size()) / (1 << 20));
}

// The CPU time of the calling thread, or of the whole process, so far, in
// seconds.
double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The longest time without a call, from its start to its end, of a run's
// `between_lines`, through which the exit key and signals take effect.
class LongestGap {
 public:
  void Start() { last_ = Clock::now(); }
  void Call() {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }
  double longest_seconds() const { return longest_; }

 private:
  Clock::time_point last_;
  double longest_ = 0;
};

// One timed command of a ProgramPath iteration: its wall and CPU time.
struct Timed {
  double seconds = 0;
  double cpu_seconds = 0;
};

template <typename Command>
Timed Time(Command&& command) {
  const double cpu_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const Clock::time_point start = Clock::now();
  command();
  return {SecondsSince(start), CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start};
}

// The two commands of the pair numbered `pair`, timed in turn: `second`
// first in every second pair, so that neither always runs on what the
// other left behind.
template <typename First, typename Second>
std::pair<Timed, Timed> TimeInTurn(std::size_t pair, First& first, Second& second) {
  if (pair % 2 == 0) {
    const Timed first_timed = Time(first);
    return {first_timed, Time(second)};
  }
  const Timed second_timed = Time(second);
  return {Time(first), second_timed};
}

// The program's path, beside `cat f > g; sync g` in the same iteration,
// the two in turn (the copy first in every second iteration): both write a
// file that did not exist, the run through NewFile as the program does,
// and both sync it. Reports the run's time and, pair by pair, its ratio to
// the copy's, in wall time and in CPU time, as medians.
void BM_ProgramPath(benchmark::State& state, BenchFiles* files, FileKind kind,
                    conversion::RunSettings settings, conversion::RunTuning tuning) {
  const std::string& input = files->Input(kind);
  std::vector<double> ratios, cpu_ratios, copy_ms, run_cpu_ms;
  double converting_seconds = 0, peak = 0;
  LongestGap gap;
  const auto copy = [&] { PlainCopy(input, files->copy(), true); };
  const auto run = [&] {
    ResetPeakMemory();
    const double cpu_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    gap.Start();
    conversion::RunConversion(
        disk, settings, input, files->output(), [&gap] { gap.Call(); }, std::nullopt, tuning);
    gap.Call();
    converting_seconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
    peak = std::max(peak, PeakMemoryKiB());
  };
  for (auto _ : state) {
    std::filesystem::remove(files->copy());
    std::filesystem::remove(files->output());
    const auto [copied, converted] = TimeInTurn(ratios.size(), copy, run);
    state.SetIterationTime(converted.seconds);
    ratios.push_back(converted.seconds / copied.seconds);
    cpu_ratios.push_back(converted.cpu_seconds / copied.cpu_seconds);
    copy_ms.push_back(copied.seconds * 1000);
    run_cpu_ms.push_back(converted.cpu_seconds * 1000);
  }
  std::filesystem::remove(files->copy());
  std::filesystem::remove(files->output());
  ReportBytesAndMemory(state, files->size(), peak);
  state.counters["copy_ms"] = Median(copy_ms);
  state.counters["ratio_to_copy"] = Median(ratios);
  state.counters["max_ratio"] = *std::max_element(ratios.begin(), ratios.end());
  // The run's own thread, which converts and writes out the pieces that the
  // pool converts; then all threads, and that to the copy's CPU time.
  state.counters["converting_cpu_ms"] =
      converting_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["all_threads_cpu_ms"] = Median(run_cpu_ms);
  state.counters["cpu_ratio_to_copy"] = Median(cpu_ratios);
  // The longest time in which the exit key would not have been noticed.
  state.counters["longest_gap_ms"] = gap.longest_seconds() * 1000;
}

// The cost of the check of places that do not fit PAF on the program's
// path: the run with the check beside the same run without it, in the same
// iteration, the two in turn (the one without first in every second
// iteration). Reports, pair by pair, the ratio of the two in wall time and
// in the CPU time of all threads, as medians.
void BM_FitCost(benchmark::State& state, BenchFiles* files, FileKind kind,
                conversion::RunSettings settings, conversion::RunTuning tuning) {
  const std::string& input = files->Input(kind);
  conversion::RunTuning unchecked = tuning;
  unchecked.fit_check = false;
  // Each run writes a copy of its own, so that both are removed before
  // the pair, as in ProgramPath.
  const auto run = [&](const conversion::RunTuning& with, const std::string& copy) {
    return [&settings, &input, &with, copy] {
      conversion::RunConversion(
          disk, settings, input, copy, [] {}, std::nullopt, with);
    };
  };
  const auto checked_run = run(tuning, files->output());
  const auto plain_run = run(unchecked, files->copy());
  std::vector<double> ratios, cpu_ratios;
  for (auto _ : state) {
    std::filesystem::remove(files->output());
    std::filesystem::remove(files->copy());
    const auto [checked, plain] = TimeInTurn(ratios.size(), checked_run, plain_run);
    state.SetIterationTime(checked.seconds);
    ratios.push_back(checked.seconds / plain.seconds);
    cpu_ratios.push_back(checked.cpu_seconds / plain.cpu_seconds);
  }
  std::filesystem::remove(files->output());
  std::filesystem::remove(files->copy());
  state.counters["file_MiB"] = static_cast<double>(files->size()) / (1 << 20);
  state.counters["ratio_to_unchecked"] = Median(ratios);
  state.counters["cpu_ratio_to_unchecked"] = Median(cpu_ratios);
}

// What the exit key, once noticed, throws through the run.
struct ExitKey {};

// The exit key in the middle of a run: the time from its throw to the end
// of the run's unwinding, when the program gives the terminal back. With
// `over_old_copy` a whole run over an earlier copy of the same size
// instead, and the time from its last chance for the key to its end (the
// sync, and the rename that frees the old copy).
void BM_ExitDelay(benchmark::State& state, BenchFiles* files, FileKind kind, bool over_old_copy) {
  const std::string& input = files->Input(kind);
  const conversion::RunSettings settings{conversion::Mode::kInsertCommas, true};
  std::int64_t calls = 0;
  conversion::RunConversion(disk, settings, input, files->output(), [&calls] { ++calls; });
  std::vector<double> delays;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(files->output());
    if (over_old_copy) PlainCopy(input, files->output(), true);
    state.ResumeTiming();
    std::int64_t call = 0;
    Clock::time_point last;
    try {
      conversion::RunConversion(disk, settings, input, files->output(), [&] {
        last = Clock::now();
        if (!over_old_copy && ++call == std::max<std::int64_t>(calls / 2, 1)) throw ExitKey{};
      });
    } catch (const ExitKey&) {
    }
    delays.push_back(SecondsSince(last));
    state.SetIterationTime(delays.back());
  }
  std::filesystem::remove(files->output());
  state.counters["file_MiB"] = static_cast<double>(files->size()) / (1 << 20);
  state.counters["delay_ms"] = Median(delays) * 1000;
  state.counters["max_delay_ms"] = *std::max_element(delays.begin(), delays.end()) * 1000;
}

// The command path, `placefix -a FAMILY.ged` as a whole but for the process:
// the run into a new copy, the renames and the directory syncs, beside
// `cat f > g; sync g` in the same iteration. The file it converts is a
// further name of the generated one, so that the renames leave that alone.
void BM_CommandPath(benchmark::State& state, BenchFiles* files, FileKind kind,
                    conversion::RunSettings settings) {
  const std::string& generated = files->Input(kind);
  const testkit::ScopedTempDir directory;
  const std::string input = directory / "FAMILY.ged";
  const std::string copy = directory / "copy";
  dos::FileSystem file_system(disk, directory.path(), directory.path());
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  batch::Stream output(disk, null, "standard output"), errors(disk, null, "standard error");
  const batch::StopSignals stop;
  batch::Request request{batch::Action::kConvert, settings, {input}, ""};
  double run_seconds = 0, copy_seconds = 0, peak = 0;
  for (auto _ : state) {
    for (const char* name : {"FAMILY.ged", "FAMILY.old", "copy"})
      std::filesystem::remove(directory / name);
    std::filesystem::create_hard_link(generated, input);
    const auto copy_start = Clock::now();
    PlainCopy(generated, copy, true);
    const auto run_start = Clock::now();
    ResetPeakMemory();
    if (batch::RunCommands(request, file_system, {null, output, errors}, stop) != 0)
      throw std::runtime_error("the command failed");
    const auto run_end = Clock::now();
    peak = std::max(peak, PeakMemoryKiB());
    const double run = std::chrono::duration<double>(run_end - run_start).count();
    state.SetIterationTime(run);
    run_seconds += run;
    copy_seconds += std::chrono::duration<double>(run_start - copy_start).count();
  }
  ::close(null);
  ReportBytesAndMemory(state, files->size(), peak);
  state.counters["copy_ms"] = copy_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_to_copy"] = run_seconds / copy_seconds;
}

// What putting a converted copy of each small file in place costs at the
// least: a copy synced, the original renamed away and the copy renamed to
// its name, the directory synced after each of the three names changed.
void CopyAndRename(const std::string& directory, const std::string& file) {
  PlainCopy(directory + "/" + file, directory + "/" + file + ".copy", true);
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const auto sync_directory = [dir] {
    if (::fsync(dir) != 0) throw std::runtime_error("cannot sync the directory");
  };
  sync_directory();
  std::filesystem::rename(directory + "/" + file, directory + "/" + file + ".old");
  sync_directory();
  std::filesystem::rename(directory + "/" + file + ".copy", directory + "/" + file);
  sync_directory();
  ::close(dir);
}

// The command path on many small files, `placefix -a *.ged`, beside
// CopyAndRename of each in the same iteration: the cost of each file beyond
// its syncs and renames.
void BM_CommandPathSmallFiles(benchmark::State& state) {
  constexpr int kFiles = 100;
  const testkit::ScopedTempDir commands, copies;
  dos::FileSystem file_system(disk, commands.path(), commands.path());
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  batch::Stream output(disk, null, "standard output"), errors(disk, null, "standard error");
  const batch::StopSignals stop;
  batch::Request request{batch::Action::kConvert, {conversion::Mode::kInsertCommas, false}, {}, ""};
  std::string text;
  while (text.size() < 4096) text += "1 BIRT\r\n2 DATE Circa 1850\r\n2 PLAC Leeds, England\r\n";
  for (int i = 0; i < kFiles; ++i) request.files.push_back(commands / (std::to_string(i) + ".ged"));
  double run_seconds = 0, copy_seconds = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = std::to_string(i);
      for (const testkit::ScopedTempDir* dir : {&commands, &copies}) {
        std::filesystem::remove(*dir / (name + ".old"));
        std::filesystem::remove(*dir / (name + ".ged.old"));
        testkit::WriteFile(*dir / (name + ".ged"), text);
      }
    }
    const auto copy_start = Clock::now();
    for (int i = 0; i < kFiles; ++i) CopyAndRename(copies.path(), std::to_string(i) + ".ged");
    const auto run_start = Clock::now();
    if (batch::RunCommands(request, file_system, {null, output, errors}, stop) != 0)
      throw std::runtime_error("the command failed");
    const double run = std::chrono::duration<double>(Clock::now() - run_start).count();
    state.SetIterationTime(run);
    run_seconds += run;
    copy_seconds += std::chrono::duration<double>(run_start - copy_start).count();
  }
  ::close(null);
  state.counters["per_file_ms"] =
      run_seconds * 1000 / kFiles / static_cast<double>(state.iterations());
  state.counters["copy_and_rename_per_file_ms"] =
      copy_seconds * 1000 / kFiles / static_cast<double>(state.iterations());
  state.counters["ratio_to_copy_and_rename"] = run_seconds / copy_seconds;
}

// Files with a long run of bytes that the reader drops or looks past: NUL
// bytes inside a line, and NUL bytes behind a byte 26 that data follows.
// Written when first asked for.
class DroppedBytesFiles {
 public:
  static constexpr std::size_t kRun = std::size_t{64} << 20;

  std::string path(const std::string& name) {
    if (!written_) {
      const std::string nul_bytes(kRun, '\0');
      testkit::WriteFile(dir_ / "inside.ged", "0 HEAD\r\n1 X" + nul_bytes + "Y\r\n0 TRLR\r\n");
      testkit::WriteFile(dir_ / "behind.ged", "0 HEAD\r\n1 X\x1a" + nul_bytes + "Y\r\n0 TRLR\r\n");
      written_ = true;
    }
    return dir_ / (name + ".ged");
  }
  std::string output() const { return dir_ / "OUT.mod"; }

 private:
  testkit::ScopedTempDir dir_;
  bool written_ = false;
};

// The run over one of those files, for the longest time in which the exit
// key would not have been noticed.
void BM_DroppedBytes(benchmark::State& state, DroppedBytesFiles* files, std::string name,
                     conversion::RunTuning tuning) {
  const std::string input = files->path(name);
  LongestGap gap;
  for (auto _ : state) {
    gap.Start();
    conversion::RunConversion(
        disk, {conversion::Mode::kInsertCommas, true}, input, files->output(),
        [&gap] { gap.Call(); }, std::nullopt, tuning);
    gap.Call();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * DroppedBytesFiles::kRun));
  state.counters["longest_gap_ms"] = gap.longest_seconds() * 1000;
}

// The line layer alone: every line read, and every line read and written
// back unchanged.
void BM_ReadLines(benchmark::State& state, BenchFiles* files, FileKind kind) {
  const std::string& path = files->Input(kind);
  for (auto _ : state) {
    io::InputFile input(disk, path);
    while (!input.AtEnd()) benchmark::DoNotOptimize(input.ReadLineView());
    input.Close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files->size()));
}

void BM_CopyLines(benchmark::State& state, BenchFiles* files, FileKind kind) {
  const std::string& path = files->Input(kind);
  for (auto _ : state) {
    io::InputFile input(disk, path);
    io::OutputFile output(disk, files->output());
    while (!input.AtEnd()) output.WriteLine(input.ReadLineView());
    input.Close();
    output.Close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files->size()));
}

// The line conversion alone, on the first lines of the file held in memory.
void BM_ConvertLine(benchmark::State& state, BenchFiles* files, FileKind kind) {
  io::InputFile input(disk, files->Input(kind));
  std::vector<std::string> lines;
  std::uint64_t bytes = 0;
  while (!input.AtEnd() && lines.size() < 100000) {
    lines.push_back(input.ReadLine());
    bytes += lines.back().size();
  }
  std::string line;
  for (auto _ : state) {
    for (const std::string& original : lines) {
      line = original;
      conversion::ConvertLine({conversion::Mode::kInsertCommas, true}, line);
      benchmark::DoNotOptimize(line.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

// The four ways a run goes: ADD or DELETE, with or without the split.
constexpr conversion::RunSettings kAllSettings[] = {
    {conversion::Mode::kInsertCommas, false},
    {conversion::Mode::kInsertCommas, true},
    {conversion::Mode::kDeleteCommas, false},
    {conversion::Mode::kDeleteCommas, true},
};

// "mode:A/split:Y" and the like, for the names of the cases.
std::string SettingsName(const conversion::RunSettings& settings) {
  return std::string("mode:") + (settings.mode == conversion::Mode::kInsertCommas ? "A" : "D") +
         "/split:" + (settings.split ? "Y" : "N");
}

// "family/crlf/400MiB" and the like.
std::string KindName(const FileKind& kind) {
  return std::string(bench::ShapeName(kind.shape)) + "/" +
         std::string(bench::LineEndsName(kind.line_ends)) + "/" + std::to_string(kind.size >> 20) +
         "MiB";
}

// What the command line asks for.
struct Options {
  std::vector<std::uint64_t> sizes_mib = {1, 40, 400};
  FileKind family;  // the file of the cases other than ProgramPath
  // The threads beside the run's own where a case takes the default: by
  // default as many as the program takes on this machine.
  std::optional<std::size_t> workers;
  std::optional<std::string> write_file;
};

std::vector<std::uint64_t> ParseSizes(const char* list) {
  std::vector<std::uint64_t> sizes;
  for (char* end = nullptr;; list = end + 1) {
    sizes.push_back(std::strtoull(list, &end, 10));
    if (*end != ',') break;
  }
  return sizes;
}

// Reads the program's own arguments; false, with a message, on any other.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&](std::string_view name) {
      return argument.starts_with(name) ? argument.substr(name.size()) : std::string_view();
    };
    if (argument.starts_with("--sizes_mib=")) {
      options.sizes_mib = ParseSizes(argv[i] + 12);
    } else if (argument.starts_with("--workers=")) {
      options.workers = std::strtoull(argv[i] + 10, nullptr, 10);
    } else if (argument.starts_with("--family_mib=")) {
      options.family.size = std::strtoull(argv[i] + 13, nullptr, 10) << 20;
    } else if (argument.starts_with("--write_family_file=")) {
      options.write_file = std::string(value("--write_family_file="));
    } else if (!(argument.starts_with("--file_shape=") &&
                 bench::ParseShape(value("--file_shape="), options.family.shape)) &&
               !(argument.starts_with("--file_ends=") &&
                 bench::ParseLineEnds(value("--file_ends="), options.family.line_ends))) {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

// Pairs enough for a median that holds: at least five, more where a pair
// takes only milliseconds.
std::int64_t PairsFor(std::uint64_t size_mib) {
  return size_mib <= 1 ? 41 : size_mib <= 40 ? 11 : 5;
}

// "workers:default", or "workers:N" when --workers gives N.
std::string WorkersName(const std::optional<std::size_t>& workers) {
  return "workers:" + (workers ? std::to_string(*workers) : std::string("default"));
}

// ProgramPath/KIND/SETTINGS/workers:default (or --workers) and
// .../workers:1 for every setting.
void RegisterProgramPaths(BenchFiles* files, const FileKind& kind, const Options& options) {
  for (const conversion::RunSettings settings : kAllSettings) {
    for (const bool one_worker : {false, true}) {
      if (one_worker && options.workers == 1) continue;
      conversion::RunTuning tuning;
      tuning.workers = one_worker ? 1 : options.workers;
      const std::string name = "ProgramPath/" + KindName(kind) + "/" + SettingsName(settings) +
                               "/" + WorkersName(tuning.workers);
      benchmark::RegisterBenchmark(name.c_str(), BM_ProgramPath, files, kind, settings, tuning)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(PairsFor(kind.size >> 20));
    }
  }
}

// Every size with every line end, then the other shapes at 400 MiB.
void RegisterShapesAndSizes(BenchFiles* files, const Options& options) {
  for (const std::uint64_t size_mib : options.sizes_mib) {
    for (const bench::LineEnds ends :
         {bench::LineEnds::kCrLf, bench::LineEnds::kLf, bench::LineEnds::kCr}) {
      RegisterProgramPaths(files, {bench::Shape::kFamily, ends, size_mib << 20}, options);
    }
  }
  for (const bench::Shape shape : {bench::Shape::kNulBytes, bench::Shape::kLongLines}) {
    RegisterProgramPaths(files, {shape, bench::LineEnds::kCrLf, std::uint64_t{400} << 20}, options);
  }
}

void RegisterExitDelays(BenchFiles* files, const FileKind& kind) {
  for (const bool over_old_copy : {false, true}) {
    const std::string name = "ExitDelay/" + KindName(kind) +
                             (over_old_copy ? "/at_end_over_old_copy" : "/in_the_middle");
    benchmark::RegisterBenchmark(name.c_str(), BM_ExitDelay, files, kind, over_old_copy)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
  }
}

void RegisterCasesOfOneFile(BenchFiles* files, const FileKind& kind, const Options& options) {
  // The run syncs its output to disk before it returns; so does the copy it
  // is measured against. The copy without the sync shows the rest.
  benchmark::RegisterBenchmark("PlainCopy", BM_PlainCopy, files, kind, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("PlainCopyWithoutSync", BM_PlainCopy, files, kind, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  conversion::RunTuning tuning;
  tuning.workers = options.workers;
  for (const conversion::RunSettings settings : kAllSettings) {
    for (const bool counting : {true, false}) {
      const std::string name =
          "RunConversion/" + SettingsName(settings) + "/counting:" + (counting ? "1" : "0");
      benchmark::RegisterBenchmark(name.c_str(), BM_RunConversion, files, kind, settings, tuning,
                                   counting, true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    // The counting without the check of places that do not fit PAF.
    benchmark::RegisterBenchmark(
        ("RunConversion/" + SettingsName(settings) + "/counting:1/fit:0").c_str(), BM_RunConversion,
        files, kind, settings, tuning, true, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  // The program's path without the check of places that do not fit PAF.
  for (const conversion::RunSettings settings : kAllSettings) {
    conversion::RunTuning unchecked = tuning;
    unchecked.fit_check = false;
    const std::string name = "ProgramPath/" + KindName(kind) + "/" + SettingsName(settings) + "/" +
                             WorkersName(options.workers) + "/fit:0";
    benchmark::RegisterBenchmark(name.c_str(), BM_ProgramPath, files, kind, settings, unchecked)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(PairsFor(kind.size >> 20));
  }
  // The same as a ratio, pair by pair, with the default workers and one.
  for (const conversion::RunSettings settings : kAllSettings) {
    for (const std::optional<std::size_t> workers :
         {options.workers, std::optional<std::size_t>(1)}) {
      conversion::RunTuning with_workers = tuning;
      with_workers.workers = workers;
      const std::string name =
          "FitCost/" + KindName(kind) + "/" + SettingsName(settings) + "/" + WorkersName(workers);
      benchmark::RegisterBenchmark(name.c_str(), BM_FitCost, files, kind, settings, with_workers)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(kind.size >> 20 <= 40 ? 101 : 11);
    }
  }
  for (const conversion::RunSettings settings : kAllSettings) {
    const std::string name = "CommandPath/" + SettingsName(settings);
    benchmark::RegisterBenchmark(name.c_str(), BM_CommandPath, files, kind, settings)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  benchmark::RegisterBenchmark("CommandPath/small_files", BM_CommandPathSmallFiles)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  RegisterExitDelays(files, kind);
  benchmark::RegisterBenchmark("ReadLines", BM_ReadLines, files, kind)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("CopyLines", BM_CopyLines, files, kind)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ConvertLine/mode:A/split:Y", BM_ConvertLine, files, kind);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) return 1;
  if (options.write_file) {
    bench::WriteBenchFile(*options.write_file, options.family);
    return 0;
  }
  BenchFiles files;
  RegisterCasesOfOneFile(&files, options.family, options);
  DroppedBytesFiles dropped;
  conversion::RunTuning tuning;
  tuning.workers = options.workers;
  for (const char* name : {"inside", "behind"}) {
    benchmark::RegisterBenchmark((std::string("DroppedBytes/") + name).c_str(), BM_DroppedBytes,
                                 &dropped, std::string(name), tuning)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  RegisterShapesAndSizes(&files, options);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
