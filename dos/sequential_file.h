// Sequential text files, read and written one line at a time, on host paths.
// Every failure throws base::Failure with the program's message.
#ifndef PLACEFIX_DOS_SEQUENTIAL_FILE_H_
#define PLACEFIX_DOS_SEQUENTIAL_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace dos {

// The longest text the program holds.
inline constexpr std::size_t kLongestText = 32767;

// Reads lines. A line ends at CR LF, a lone CR or a lone LF; NUL bytes are
// dropped; a byte 26 ends the file; the last line needs no line end. Bytes
// pass unchanged otherwise, whatever the code page (UTF-8 with or without
// its byte-order mark included). The file is read in large blocks and a line
// is handed out where it lies in the block.
class InputFile {
 public:
  static constexpr std::size_t kReadSize = std::size_t{1} << 20;

  // Opens `host_path`. Fails with "File not found", "Path not found",
  // "Permission denied", ..., and refuses a file that begins with a UTF-16
  // or UTF-32 byte-order mark ("File is UTF-16 text, not supported"): its
  // NUL bytes would be dropped. `read_size` (at least 4) is how many bytes
  // each read of the file asks for.
  explicit InputFile(const std::string& host_path, std::size_t read_size = kReadSize);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // True once nothing is left to read: no line follows the last line end.
  bool AtEnd() const {
    if (fd_ < 0) FailClosed();
    return ended_;
  }
  // The next line without its line end, valid until the next read or Close.
  // Fails with "Input past end of file" when nothing is left, with "Out of
  // string space" when the line is longer than kLongestText characters.
  std::string_view ReadLineView();
  // The same as a text of its own.
  std::string ReadLine() { return std::string(ReadLineView()); }
  // The line end of the first line: "\r\n", "\r" or "\n"; "" before the
  // first line is read and when it ends with the file.
  std::string_view first_line_end() const { return first_line_end_; }
  // Closes the file; a later read fails.
  void Close();

 private:
  void Start();
  bool Refill();
  std::size_t NextSpecial();
  bool PeekPastNulBytes(char& next);
  void TakeLineEnd(char end);
  void FindWhetherEnded();
  void CheckOpen() const;
  [[noreturn]] static void FailClosed();

  int fd_ = -1;
  std::size_t read_size_;
  std::unique_ptr<char[]> buffer_;  // room for a line kept and one read
  // The bytes read are [0, end_); the unread ones begin at next_. The line
  // being read stands at [line_from_, line_to_), its NUL bytes removed.
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::size_t line_from_ = 0;
  std::size_t line_to_ = 0;
  // The special bytes (CR, LF, NUL, 26) of the block of the buffer that
  // begins at block_, one bit for each byte.
  static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1) / 2;
  std::size_t block_ = kNoBlock;
  std::uint64_t block_specials_ = 0;
  bool data_ended_ = false;  // a read found no more data
  bool ended_ = false;       // no line left: end of data or byte 26
  bool first_line_read_ = false;
  std::string_view first_line_end_;
};

// Writes lines.
class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  // Creates `host_path`, or empties the file standing there. Fails with
  // "Path not found", "Permission denied", ... `buffer_size` (at least 1)
  // is how many bytes are gathered before each write.
  explicit OutputFile(const std::string& host_path, std::size_t buffer_size = kBufferSize);
  // Closes the file without flushing what is still buffered.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The line end that WriteLine puts after each text: "\r\n" (the default),
  // "\r" or "\n". Fails with "Illegal function call" for anything else.
  void set_line_end(std::string_view line_end);
  // Writes `text` and the line end. Fails with "Disk full", ...
  void WriteLine(std::string_view text) {
    if (fd_ >= 0 && text.size() + line_end_size_ <= capacity_ - used_) {
      // Most lines fit in the buffer. The line end goes in as two bytes
      // whatever its length, into the slack behind the buffer if need be.
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      std::memcpy(buffer_.get() + used_ + text.size(), line_end_, 2);
      used_ += text.size() + line_end_size_;
    } else {
      WriteLineInParts(text);
    }
  }
  // Flushes, syncs to disk and closes; fails rather than leave a copy whose
  // data may not be on disk.
  void Close();

 private:
  void WriteLineInParts(std::string_view text);
  void Put(const char* data, std::size_t size);
  void Flush();
  void CheckOpen() const;

  int fd_ = -1;
  bool syncable_ = false;  // a regular file, which fsync applies to
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // capacity_ bytes and two of slack
  std::size_t used_ = 0;
  char line_end_[2] = {'\r', '\n'};
  std::size_t line_end_size_ = 2;
};

}  // namespace dos

#endif  // PLACEFIX_DOS_SEQUENTIAL_FILE_H_
