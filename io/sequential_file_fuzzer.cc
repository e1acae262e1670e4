// Reads arbitrary file contents line by line, with reads of every size from
// 4 to 67 bytes, and checks the lines against the reading rules applied to
// the whole contents at once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "io/sequential_file.h"
#include "testkit/files.h"

namespace {

io::PosixDisk disk;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// What reading the contents must give.
struct Reading {
  std::vector<std::string> lines;
  std::string first_line_end;
  std::string failure;  // the message of the failure that ends the reading
};

// True when the first four or eight bytes of `contents` are NUL exactly where
// `pattern` has a '0' in every group of four.
bool NulPattern(std::string_view contents, std::string_view pattern) {
  const std::size_t checked = contents.size() >= 8 ? 8 : contents.size() >= 4 ? 4 : 0;
  for (std::size_t i = 0; i < checked; ++i) {
    if ((contents[i] == '\0') != (pattern[i % 4] == '0')) return false;
  }
  return checked > 0;
}

// Where the data ends: at the first byte 26 behind which only bytes 26,
// NUL bytes and line ends stand.
std::size_t DataEnd(std::string_view contents) {
  const std::size_t last_data = contents.find_last_not_of(std::string_view("\x1a\0\r\n", 4));
  const std::size_t from = last_data == std::string_view::npos ? 0 : last_data + 1;
  const std::size_t end = contents.find('\x1a', from);
  return end == std::string_view::npos ? contents.size() : end;
}

// The rules at once: a wide byte-order mark, or the NUL bytes of wide text
// at its start, refuse the file; NUL bytes go; a byte 26 followed by padding
// only ends the data; CR LF, CR and LF end lines; nothing after the last
// line end is no line.
Reading ReadAtOnce(std::string_view contents) {
  using namespace std::string_view_literals;
  Reading reading;
  if (contents.starts_with("\xFF\xFE\0\0"sv) || contents.starts_with("\0\0\xFE\xFF"sv)) {
    reading.failure = "File is UTF-32 text, not supported";
    return reading;
  }
  if (contents.starts_with("\xFF\xFE"sv) || contents.starts_with("\xFE\xFF"sv)) {
    reading.failure = "File is UTF-16 text, not supported";
    return reading;
  }
  if (NulPattern(contents, "x000") || NulPattern(contents, "000x")) {
    reading.failure = "File is UTF-32 text, not supported";
    return reading;
  }
  if (NulPattern(contents, "x0x0") || NulPattern(contents, "0x0x")) {
    reading.failure = "File is UTF-16 text, not supported";
    return reading;
  }
  std::string data;
  for (const char c : contents.substr(0, DataEnd(contents))) {
    if (c != '\0') data += c;
  }
  std::size_t from = 0;
  while (from < data.size()) {
    const std::size_t end = data.find_first_of("\r\n", from);
    const std::string line =
        data.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (line.size() > io::kLongestText) {
      reading.failure = "Out of string space";
      return reading;
    }
    reading.lines.push_back(line);
    if (end == std::string::npos) break;
    const std::size_t end_length = data.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    if (reading.lines.size() == 1) reading.first_line_end = data.substr(end, end_length);
    from = end + end_length;
  }
  return reading;
}

// The same through InputFile.
Reading ReadByLines(const std::string& path, std::size_t read_size) {
  Reading reading;
  try {
    io::InputFile file(disk, path, read_size);
    while (!file.AtEnd()) {
      const std::string_view line = file.ReadLineView();
      Require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
              "no line end or NUL inside a line");
      Require(line.size() <= io::kLongestText, "no line longer than the longest text");
      reading.lines.emplace_back(line);
    }
    reading.first_line_end = file.first_line_end();
    try {
      file.ReadLineView();
      Require(false, "reading past the end fails");
    } catch (const base::Failure& failure) {
      Require(std::string_view(failure.what()) == "Input past end of file",
              "reading past the end fails");
    }
    file.Close();
  } catch (const base::Failure& failure) {
    reading.failure = failure.what();
  }
  return reading;
}

// A file of its own for the contents, in a directory removed at exit.
const std::string& ScratchFile() {
  static const testkit::ScopedTempDir dir;
  static const std::string path = dir / "in.ged";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t read_size = 4 + data[0] % 64;
  const std::string_view contents(reinterpret_cast<const char*>(data + 1), size - 1);
  std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
  Require(file != nullptr &&
              std::fwrite(contents.data(), 1, contents.size(), file) == contents.size() &&
              std::fclose(file) == 0,
          "the scratch file is written");
  const Reading expected = ReadAtOnce(contents);
  const Reading read = ReadByLines(ScratchFile(), read_size);
  Require(read.failure == expected.failure, "the same failure");
  if (expected.failure.empty()) {
    Require(read.lines == expected.lines, "the same lines");
    Require(read.first_line_end == expected.first_line_end, "the same first line end");
  }
  return 0;
}
