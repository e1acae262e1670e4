// Sequential text files, read and written one line at a time, on host paths.
// Every failure throws console::Failure with the program's message.
#ifndef PLACEFIX_CONSOLE_SEQUENTIAL_FILE_H_
#define PLACEFIX_CONSOLE_SEQUENTIAL_FILE_H_

#include <string>
#include <string_view>

namespace console {

// Reads lines. A line ends at CR LF, a lone CR or a lone LF; NUL bytes are
// dropped; a byte 26 ends the file; the last line needs no line end.
class InputFile {
 public:
  // Opens `host_path`. Fails with "File not found", "Path not found",
  // "Permission denied", ...
  explicit InputFile(const std::string& host_path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // True once nothing is left to read.
  bool AtEnd();
  // The next line without its line end. Fails with "Input past end of file"
  // when nothing is left.
  std::string ReadLine();
  // Closes the file; a later read fails.
  void Close();
};

// Writes lines.
class OutputFile {
 public:
  // Creates `host_path`, or empties the file standing there.
  explicit OutputFile(const std::string& host_path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes `text` and the line end. Fails with "Disk full", ...
  void WriteLine(std::string_view text);
  // Flushes, syncs to disk and closes; fails rather than leave a copy whose
  // data may not be on disk.
  void Close();
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_SEQUENTIAL_FILE_H_
