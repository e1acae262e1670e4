// The GEDCOM files the benchmark converts, generated so that every run
// measures the same bytes: family files of any size with CR LF, LF or CR
// line ends, and two shapes that take other ways through the run (half the
// lines holding a NUL byte, and notes of thousands of characters).
#ifndef PLACEFIX_BENCH_BENCH_FILES_H_
#define PLACEFIX_BENCH_BENCH_FILES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "testkit/files.h"

namespace bench {

enum class Shape {
  kFamily,    // individuals and families, as a genealogy program exports them
  kNulBytes,  // the same, with a NUL byte in every second line
  kLongLines  // the same, each individual with a note of 1,000 to 30,000 characters
};

enum class LineEnds { kCrLf, kLf, kCr };

struct FileKind {
  Shape shape = Shape::kFamily;
  LineEnds line_ends = LineEnds::kCrLf;
  std::uint64_t size = std::uint64_t{400} << 20;  // at least, in bytes

  bool operator==(const FileKind&) const = default;
};

// "family", "nul", "long"; "crlf", "lf", "cr": for the names of the cases
// and for the command line.
std::string_view ShapeName(Shape shape);
std::string_view LineEndsName(LineEnds line_ends);
// Reads the names back; false for a name that is none of them.
bool ParseShape(std::string_view name, Shape& shape);
bool ParseLineEnds(std::string_view name, LineEnds& line_ends);

// Writes a file of `kind` to `path`. Throws std::runtime_error.
void WriteBenchFile(const std::string& path, const FileKind& kind);

// One generated file at a time, with the names of its copies, in a
// directory of its own: asking for another kind replaces the file, so that
// a run over files of several gigabytes keeps one of them on disk.
class BenchFiles {
 public:
  BenchFiles() = default;
  BenchFiles(const BenchFiles&) = delete;
  BenchFiles& operator=(const BenchFiles&) = delete;

  // The input of `kind`, written first when it is not the one on disk.
  const std::string& Input(const FileKind& kind);
  std::uint64_t size() const { return size_; }
  std::string output() const { return dir_ / "FAMILY.mod"; }
  std::string copy() const { return dir_ / "FAMILY.copy"; }

 private:
  testkit::ScopedTempDir dir_;
  std::unique_ptr<FileKind> kind_;  // null: none written yet
  std::string input_ = dir_ / "FAMILY.ged";
  std::uint64_t size_ = 0;
};

}  // namespace bench

#endif  // PLACEFIX_BENCH_BENCH_FILES_H_
