// Converts arbitrary file contents twice, once with every line through the
// line reader and once the usual way, with reads, writes and pieces of small
// random sizes, and checks that both runs end alike: the same copy byte for
// byte and the same summary, or the same failure and no copy.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "conversion/conversion_run.h"
#include "testkit/files.h"

namespace {

io::PosixDisk disk;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// How a run ended.
struct Outcome {
  std::string failure;  // empty when it ended well
  bool copy_exists = false;
  std::string copy;
  conversion::RunSummary summary;
};

// A directory of its own for the files, removed at exit.
const testkit::ScopedTempDir& Scratch() {
  static const testkit::ScopedTempDir dir;
  return dir;
}

Outcome Convert(const conversion::RunSettings& settings, const conversion::RunTuning& tuning,
                const std::string& copy_name) {
  Outcome outcome;
  const std::string copy_path = Scratch() / copy_name;
  try {
    outcome.summary = conversion::RunConversion(disk, settings, Scratch() / "in.ged", copy_path,
                                                nullptr, std::nullopt, tuning)
                          .summary;
  } catch (const base::Failure& failure) {
    outcome.failure = failure.what();
  }
  outcome.copy_exists = testkit::FileExists(copy_path);
  if (outcome.copy_exists) outcome.copy = testkit::ReadFile(copy_path);
  return outcome;
}

}  // namespace

// The first byte picks the settings, how bits are counted and the write
// size, the second the read size, the third the size of the pieces and
// whether there are any; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const conversion::RunSettings settings{
      (data[0] & 1) != 0 ? conversion::Mode::kDeleteCommas : conversion::Mode::kInsertCommas,
      (data[0] & 2) != 0};
  conversion::RunTuning tuning;
  tuning.plain_bit_count = (data[0] & 4) != 0;
  tuning.write_size = 1 + data[0] / 8 % 32;
  // Small reads, or reads of a few blocks of the block run.
  tuning.read_size = (data[1] & 0x80) != 0 ? 64 + (data[1] & 0x7f) * 8 : 4 + data[1] % 64;
  tuning.workers = (data[2] & 0x80) != 0 ? 0 : 2;
  // The largest of the piece sizes: as the run sizes them, balanced.
  if ((data[2] & 0x7f) != 0x7f) tuning.piece_size = 1 + (data[2] & 0x7f) * 4;
  tuning.background_io = true;
  testkit::WriteFile(Scratch() / "in.ged",
                     std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
  conversion::RunTuning one_by_one = tuning;
  one_by_one.line_by_line = true;
  const Outcome expected = Convert(settings, one_by_one, "line-by-line.mod");
  const Outcome got = Convert(settings, tuning, "in.mod");
  Require(got.failure == expected.failure, "the same failure");
  Require(got.copy_exists == expected.copy_exists, "a copy only where the other run leaves one");
  Require(got.copy == expected.copy, "the same copy");
  if (expected.failure.empty()) Require(got.summary == expected.summary, "the same summary");
  return 0;
}
