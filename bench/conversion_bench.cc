// Speed and memory of the conversion run on a generated family file of 400
// MB (--family_mib=N for another size), beside a plain copy of the same file
// with the same buffer sizes, and of the line conversion alone.
// --workers=N sets the threads that convert pieces beside the run's own (0:
// none). --write_family_file=PATH writes the file only, for timing the program as a
// whole process (bench/pass_driver.cc).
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
#include <vector>

#include "batch/commands.h"
#include "batch/request.h"
#include "batch/stop_signals.h"
#include "batch/stream.h"
#include "conversion/conversion_run.h"
#include "dos/file_system.h"
#include "io/sequential_file.h"
#include "testkit/files.h"

namespace {

io::PosixDisk disk;

std::uint64_t family_file_size = std::uint64_t{400} << 20;
// --workers=N: the threads that convert pieces beside the run's own; by
// default as many as the program takes on this machine.
std::optional<std::size_t> workers;

// A small deterministic generator, so that every run measures the same file.
class Random {
 public:
  std::uint32_t Below(std::uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ % n);
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

const char* const kGivenNames[] = {"John",  "Mary", "William", "Elizabeth", "Thomas", "Sarah",
                                   "James", "Ann",  "George",  "Margaret",  "Henry",  "Jane"};
const char* const kSurnames[] = {"Smith",   "Jones",  "Taylor",   "Brown",  "Williams", "Wilson",
                                 "Johnson", "Davies", "Robinson", "Wright", "Thompson", "Evans"};
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Places as they come from the IGI and from earlier runs: without leading
// commas, with them, with long parts and with blanks after the commas.
const char* const kPlaces[] = {
    "Christchurch,New Zealand",
    "London, Middlesex, England",
    ",,,London",
    ",,Christchurch,New Zealand",
    "Frampton on Severn, Gloucestershire, England",
    "Newport Pagnell Buckinghamshire England",
    "Stratford upon Avon Warwickshire England",
    "St Mary Magdalene Church, Stratford upon Avon, Warwickshire, England",
    "Cheltenham, Gloucestershire, England",
    "Dunedin, Otago, New Zealand",
    ", , Bristol, England",
    "Sydney, New South Wales, Australia",
    "Aberystwyth,Cardiganshire,Wales",
    "Much Wenlock Shropshire",
};

std::string DateText(Random& random) {
  const std::string year = std::to_string(1700 + random.Below(220));
  switch (random.Below(8)) {
    case 0:
      return "Circa " + year;
    case 1:
      return "PRE-" + year;
    case 2:
      return "pre " + year;
    case 3:
      return "ABT " + year;
    case 4:
      return year;
    default:
      return std::to_string(1 + random.Below(28)) + " " + random.Pick(kMonths) + " " + year;
  }
}

void AppendEvent(std::string& out, Random& random, const char* tag) {
  out += "1 ";
  out += tag;
  out += "\r\n2 DATE " + DateText(random) + "\r\n2 PLAC ";
  out += random.Pick(kPlaces);
  out += "\r\n";
}

void AppendIndividual(std::string& out, Random& random, std::uint32_t id) {
  out += "0 @I" + std::to_string(id) + "@ INDI\r\n1 NAME " + random.Pick(kGivenNames) + " /" +
         random.Pick(kSurnames) + "/\r\n1 SEX " + (random.Below(2) == 0 ? "M" : "F") + "\r\n";
  AppendEvent(out, random, "BIRT");
  if (random.Below(3) != 0) AppendEvent(out, random, "DEAT");
  out += "1 FAMS @F" + std::to_string(id / 2 + 1) + "@\r\n1 FAMC @F" + std::to_string(id / 5 + 1) +
         "@\r\n";
}

void AppendFamily(std::string& out, Random& random, std::uint32_t id) {
  out += "0 @F" + std::to_string(id) + "@ FAM\r\n1 HUSB @I" + std::to_string(2 * id) +
         "@\r\n1 WIFE @I" + std::to_string(2 * id + 1) + "@\r\n";
  for (std::uint32_t child = random.Below(5); child > 0; --child) {
    out += "1 CHIL @I" + std::to_string(random.Below(1000000)) + "@\r\n";
  }
  AppendEvent(out, random, "MARR");
}

// Writes a family file of at least family_file_size bytes to `path`, a few hundred
// records at a time.
void GenerateFamilyFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + path);
  Random random;
  std::string chunk = "0 HEAD\r\n1 SOUR PLACEFIX-BENCH\r\n1 GEDC\r\n2 VERS 5.5\r\n1 CHAR ANSEL\r\n";
  std::uint64_t written = 0;
  for (std::uint32_t id = 1; written < family_file_size; ++id) {
    AppendIndividual(chunk, random, id);
    if (id % 2 == 0) AppendFamily(chunk, random, id / 2);
    if (chunk.size() > (1 << 16)) {
      written += std::fwrite(chunk.data(), 1, chunk.size(), file);
      chunk.clear();
    }
  }
  chunk += "0 TRLR\r\n";
  std::fwrite(chunk.data(), 1, chunk.size(), file);
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

// The generated file and the copies, in a directory of their own.
class BenchFiles {
 public:
  BenchFiles() {
    GenerateFamilyFile(input());
    size_ = std::filesystem::file_size(input());
  }
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;

  std::string input() const { return dir_ / "FAMILY.ged"; }
  std::string output() const { return dir_ / "FAMILY.mod"; }
  std::uint64_t size() const { return size_; }

 private:
  testkit::ScopedTempDir dir_;
  std::uint64_t size_ = 0;
};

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

// read() and write() through buffers of the sizes the program's files use,
// then, when `sync`, fsync as the run's output does, and close.
void PlainCopy(const std::string& from, const std::string& to, bool sync) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) throw std::runtime_error("cannot open the copy's files");
  std::vector<char> buffer(std::min(io::InputFile::kReadSize, io::OutputFile::kBufferSize));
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

void BM_PlainCopy(benchmark::State& state, const BenchFiles* files, bool sync) {
  double peak = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    PlainCopy(files->input(), files->output(), sync);
    peak = std::max(peak, PeakMemoryKiB());
  }
  ReportBytesAndMemory(state, files->size(), peak);
}

// The run as the program calls it; with `counting` false, the same run
// without the summary for the rename question, to show what counting costs.
void BM_RunConversion(benchmark::State& state, const BenchFiles* files,
                      conversion::RunSettings settings, bool counting, bool fit_check) {
  double peak = 0;
  std::int64_t calls = 0;
  conversion::RunSummary summary;
  conversion::RunTuning tuning;
  tuning.summary = counting;
  tuning.workers = workers;
  tuning.fit_check = fit_check;
  for (auto _ : state) {
    ResetPeakMemory();
    summary = conversion::RunConversion(
                  disk, settings, files->input(), files->output(), [&calls] { ++calls; },
                  std::nullopt, tuning)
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

// The longest time without a call, from its start to its end, of a run's
// `between_lines`, through which the exit key and signals take effect.
class LongestGap {
 public:
  using Clock = std::chrono::steady_clock;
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

// The program's path, beside `cat f > g; sync g` in the same iteration:
// both write a file that did not exist, the run through NewFile as the
// program does, and both sync it. Reports the run's time and its ratio to
// the copy's.
void BM_ProgramPath(benchmark::State& state, const BenchFiles* files,
                    conversion::RunSettings settings, bool fit_check) {
  conversion::RunTuning tuning;
  tuning.fit_check = fit_check;
  using Clock = std::chrono::steady_clock;
  const std::string copy = files->output() + ".copy";
  double run_seconds = 0, copy_seconds = 0, converting_seconds = 0, process_seconds = 0, peak = 0;
  LongestGap gap;
  tuning.workers = workers;
  for (auto _ : state) {
    std::filesystem::remove(copy);
    std::filesystem::remove(files->output());
    const auto copy_start = Clock::now();
    PlainCopy(files->input(), copy, true);
    const auto run_start = Clock::now();
    ResetPeakMemory();
    const double cpu_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    gap.Start();
    conversion::RunConversion(
        disk, settings, files->input(), files->output(), [&gap] { gap.Call(); }, std::nullopt,
        tuning);
    gap.Call();
    converting_seconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
    process_seconds += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_start;
    const auto run_end = Clock::now();
    peak = std::max(peak, PeakMemoryKiB());
    const double run = std::chrono::duration<double>(run_end - run_start).count();
    state.SetIterationTime(run);
    run_seconds += run;
    copy_seconds += std::chrono::duration<double>(run_start - copy_start).count();
  }
  std::filesystem::remove(copy);
  ReportBytesAndMemory(state, files->size(), peak);
  state.counters["copy_ms"] = copy_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_to_copy"] = run_seconds / copy_seconds;
  // The run's own thread, which converts and writes out the pieces that the
  // pool converts; reading and writing go on beside. Then all threads.
  state.counters["converting_cpu_ms"] =
      converting_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["all_threads_cpu_ms"] =
      process_seconds * 1000 / static_cast<double>(state.iterations());
  // The longest time in which the exit key would not have been noticed.
  state.counters["longest_gap_ms"] = gap.longest_seconds() * 1000;
}

// The command path, `placefix -a FAMILY.ged` as a whole but for the process:
// the run into a new copy, the renames and the directory syncs, beside
// `cat f > g; sync g` in the same iteration. The file it converts is a
// further name of the generated one, so that the renames leave that alone.
void BM_CommandPath(benchmark::State& state, const BenchFiles* files,
                    conversion::RunSettings settings) {
  using Clock = std::chrono::steady_clock;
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
    std::filesystem::create_hard_link(files->input(), input);
    const auto copy_start = Clock::now();
    PlainCopy(files->input(), copy, true);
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
  using Clock = std::chrono::steady_clock;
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
class DroppedBytesFiles {
 public:
  static constexpr std::size_t kRun = std::size_t{64} << 20;

  DroppedBytesFiles() {
    const std::string nul_bytes(kRun, '\0');
    testkit::WriteFile(path("inside"), "0 HEAD\r\n1 X" + nul_bytes + "Y\r\n0 TRLR\r\n");
    testkit::WriteFile(path("behind"), "0 HEAD\r\n1 X\x1a" + nul_bytes + "Y\r\n0 TRLR\r\n");
  }
  std::string path(const std::string& name) const { return dir_ / (name + ".ged"); }
  std::string output() const { return dir_ / "OUT.mod"; }

 private:
  testkit::ScopedTempDir dir_;
};

// The run over one of those files, for the longest time in which the exit
// key would not have been noticed.
void BM_DroppedBytes(benchmark::State& state, const DroppedBytesFiles* files, std::string name) {
  LongestGap gap;
  conversion::RunTuning tuning;
  tuning.workers = workers;
  for (auto _ : state) {
    gap.Start();
    conversion::RunConversion(disk, {conversion::Mode::kInsertCommas, true}, files->path(name),
                              files->output(), [&gap] { gap.Call(); });
    gap.Call();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * DroppedBytesFiles::kRun));
  state.counters["longest_gap_ms"] = gap.longest_seconds() * 1000;
}

// The line layer alone: every line read, and every line read and written
// back unchanged.
void BM_ReadLines(benchmark::State& state, const BenchFiles* files) {
  for (auto _ : state) {
    io::InputFile input(disk, files->input());
    while (!input.AtEnd()) benchmark::DoNotOptimize(input.ReadLineView());
    input.Close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files->size()));
}

void BM_CopyLines(benchmark::State& state, const BenchFiles* files) {
  for (auto _ : state) {
    io::InputFile input(disk, files->input());
    io::OutputFile output(disk, files->output());
    while (!input.AtEnd()) output.WriteLine(input.ReadLineView());
    input.Close();
    output.Close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files->size()));
}

// The line conversion alone, on the first lines of the file held in memory.
void BM_ConvertLine(benchmark::State& state, const BenchFiles* files) {
  io::InputFile input(disk, files->input());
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<char*> unknown;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--family_mib=")) {
      family_file_size = std::strtoull(argv[i] + 13, nullptr, 10) << 20;
    } else if (argument.starts_with("--workers=")) {
      workers = std::strtoull(argv[i] + 10, nullptr, 10);
    } else if (argument.starts_with("--write_family_file=")) {
      GenerateFamilyFile(argv[i] + 20);
      return 0;
    } else {
      unknown.push_back(argv[i]);
    }
  }
  if (!unknown.empty()) {
    std::fprintf(stderr, "unknown argument: %s\n", unknown.front());
    return 1;
  }
  const BenchFiles files;
  // The run syncs its output to disk before it returns; so does the copy it
  // is measured against. The copy without the sync shows the rest.
  benchmark::RegisterBenchmark("PlainCopy", BM_PlainCopy, &files, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("PlainCopyWithoutSync", BM_PlainCopy, &files, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (const conversion::RunSettings settings : kAllSettings) {
    for (const bool counting : {true, false}) {
      const std::string name =
          "RunConversion/" + SettingsName(settings) + "/counting:" + (counting ? "1" : "0");
      benchmark::RegisterBenchmark(name.c_str(), BM_RunConversion, &files, settings, counting, true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    // The counting without the check of places that do not fit PAF.
    benchmark::RegisterBenchmark(
        ("RunConversion/" + SettingsName(settings) + "/counting:1/fit:0").c_str(), BM_RunConversion,
        &files, settings, true, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (const conversion::RunSettings settings : kAllSettings) {
    // The program's path, and the same without the check of places that do
    // not fit PAF.
    for (const bool fit_check : {true, false}) {
      const std::string name =
          "ProgramPath/" + SettingsName(settings) + (fit_check ? "" : "/fit:0");
      benchmark::RegisterBenchmark(name.c_str(), BM_ProgramPath, &files, settings, fit_check)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
    }
  }
  for (const conversion::RunSettings settings : kAllSettings) {
    const std::string name = "CommandPath/" + SettingsName(settings);
    benchmark::RegisterBenchmark(name.c_str(), BM_CommandPath, &files, settings)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  benchmark::RegisterBenchmark("CommandPath/small_files", BM_CommandPathSmallFiles)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  const DroppedBytesFiles dropped;
  for (const char* name : {"inside", "behind"}) {
    benchmark::RegisterBenchmark((std::string("DroppedBytes/") + name).c_str(), BM_DroppedBytes,
                                 &dropped, std::string(name))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("ReadLines", BM_ReadLines, &files)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("CopyLines", BM_CopyLines, &files)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ConvertLine/mode:A/split:Y", BM_ConvertLine, &files);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
