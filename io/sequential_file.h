// Sequential text files, read and written one line at a time, on host paths.
// Every failure throws base::Failure with the program's message.
#ifndef PLACEFIX_IO_SEQUENTIAL_FILE_H_
#define PLACEFIX_IO_SEQUENTIAL_FILE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/background_io.h"
#include "io/byte_masks.h"
#include "io/disk.h"
#include "io/host_file.h"
#include "io/line_blocks.h"
#include "io/new_file.h"

namespace io {

// The longest text the program holds.
inline constexpr std::size_t kLongestText = 32767;

// What InputFile::TakeOrdinaryLines took: how many lines, their bytes with
// their line ends, and whether it stopped at its bound rather than before a
// line it could not take.
struct TakenLines {
  std::int64_t lines = 0;
  std::span<char> bytes;
  bool more = false;
};

// Reads lines. A line ends at CR LF, a lone CR or a lone LF; NUL bytes are
// dropped; a byte 26 ends the file when nothing but further bytes 26, NUL
// bytes and line ends follows it (the padding DOS editors leave), and is an
// ordinary character otherwise; the last line needs no line end. Bytes pass
// unchanged otherwise, whatever the code page (UTF-8 with or without its
// byte-order mark included). The file is read in large blocks by a thread
// that reads ahead, and a line is handed out where it lies in the block.
class InputFile {
 public:
  static constexpr std::size_t kReadSize = std::size_t{1} << 20;
  // The buffer is searched for special bytes in blocks of this many bytes.
  static constexpr std::size_t kBlock = 64;

  // A file of at least this many bytes is read by a thread of its own under
  // Background::kBySize, a smaller one on the caller's thread.
  static constexpr std::uint64_t kThreadedSize = std::uint64_t{4} << 20;

  // Opens `host_path`, which must name a regular file (a FIFO or a device
  // is never opened: "Path/File access error"). Fails with "File not
  // found", "Path not found", "Permission denied", ..., and refuses UTF-16
  // and UTF-32 text, marked or not ("File is UTF-16 text, not supported"):
  // its NUL bytes would be dropped. `read_size` (at least 4) is how many
  // bytes each read of the file asks for at most: no more than the file
  // held on opening and one byte to find its end, on the caller's thread
  // kCallersThreadBufferSize at most; `background` says where it is read.
  InputFile(Disk& disk, const std::string& host_path, std::size_t read_size = kReadSize,
            Background background = Background::kBySize);
  // Reads the open descriptor `fd`, such as standard input, which may be a
  // pipe; closes it on Close. `name` stands for it in messages.
  // `while_reading` is called as set_while_reading says from the start,
  // while the first bytes are awaited.
  InputFile(Disk& disk, int fd, std::string name, std::function<void()> while_reading,
            std::size_t read_size = kReadSize);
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
  // Takes line after line as ReadLineView would, as long as each stands in
  // the buffer as it is, ended by `line_end` ("\r\n", "\r" or "\n"), and
  // another line follows it for sure: no NUL byte or byte 26 in it or right
  // behind it, no other line end, not too long, all of it read. Calls
  // `visit(line, index)` with the characters of each line that `sieve` lets
  // through, where they stand (they may be rewritten, line ends aside, and
  // stay valid until the next read), and the number of lines taken before it
  // in this call; passes the others over. Stops before the first line that is
  // not such a line, which ReadLineView then reads by all the rules, once
  // about `bound` bytes are taken, or at `limit`, the start of a line in
  // Unread(), when it is not null. Only after the first line.
  // The block run counts bits as `kCount` says.
  template <BitCount kCount = BitCount::kPlain, typename Visit>
  TakenLines TakeOrdinaryLines(std::string_view line_end, const LineSieve& sieve, std::size_t bound,
                               const char* limit, Visit&& visit) {
    TakenLines taken;
    if (ended_ || fd_ < 0) return taken;
    const std::size_t from = next_;
    const std::size_t to = limit == nullptr ? end_ : static_cast<std::size_t>(limit - data_);
    std::size_t next = next_;
    const auto visit_taken = [&](std::span<char> line, std::int64_t index) {
      visit(line, taken.lines + index);
    };
    for (;;) {
      const std::size_t left = bound - std::min(bound, next - from);
      const BlockRunEnd run =
          RunBlocks<kCount>(data_, next, to, line_end, sieve, kLongestText, left, visit_taken);
      taken.lines += run.lines;
      next = run.next;
      if (run.at_bound) {
        taken.more = next < to;
        break;
      }
      const std::size_t until = std::min(run.checked, to);
      if (!TakeLinesOneByOne(line_end, until, next, taken.lines, visit) || next >= to) break;
    }
    next_ = line_from_ = line_to_ = next;
    taken.bytes = std::span<char>(data_ + from, next - from);
    return taken;
  }
  // The bytes read and not yet taken, as they stand in the buffer: valid
  // until the next block is taken in.
  std::span<const char> Unread() const {
    return std::span<const char>(data_ + next_, end_ - next_);
  }
  // Drops the NUL bytes of Unread() up to `limit`, the start of a line in
  // it (null: to its end), as the line reader would drop them, so that
  // TakeOrdinaryLines can take the lines that held them: the bytes in front
  // of each move up to close the gap, and the input then stands at the
  // first of them. Bytes searched since the block was taken in are not
  // searched again. Whether it dropped any. Only after the first line.
  bool DropNulBytes(const char* limit);
  // Passes over the bytes up to `line`, the start of a line in Unread()
  // behind lines of the kind TakeOrdinaryLines takes, which the caller has
  // taken from Unread() itself.
  void SkipTo(const char* line) {
    next_ = line_from_ = line_to_ = static_cast<std::size_t>(line - data_);
  }
  // Called before the buffer of the bytes read so far is let go for the next
  // block: whoever still looks at Unread() stops there.
  void set_before_next_block(std::function<void()> call) { before_next_block_ = std::move(call); }
  // Called before each block of the file is taken in and every few
  // milliseconds while the reading waits, also inside a long line or a long
  // run of bytes that are dropped; it may throw to end the reading.
  void set_while_reading(std::function<void()> call) { while_reading_ = std::move(call); }
  // The line end of the first line: "\r\n", "\r" or "\n"; "" before the
  // first line is read and when it ends with the file.
  std::string_view first_line_end() const { return first_line_end_; }
  // Closes the file; a later read fails.
  void Close();

  // Which file was opened, its state and its permissions, as they were on
  // opening.
  const FileIdentity& identity() const { return state_.identity; }
  const FileState& state() const { return state_; }
  const Permissions& permissions() const { return permissions_; }
  // Where the file is read: Background::kThread or kCallersThread, as
  // asked or as its size chose.
  Background background() const { return background_; }
  // Whether the file is still as it was on opening: the same size and the
  // same times, so that no other program wrote, cut or renamed it.
  bool Unchanged() const;

 private:
  void OpenRegularFile(const std::string& host_path);
  void FitToSize();
  void StartReading();
  bool OnlyPaddingInBlocksAhead();
  ReadAhead::Block NextBlock();
  bool OnlyPaddingFollows();
  bool OnlyPaddingInFileFrom(std::uint64_t offset);
  void Start();
  bool Refill();
  std::size_t NextSpecial(std::size_t from);
  bool PeekPastNulBytes(char& next);
  template <typename Visit>
  bool TakeLinesOneByOne(std::string_view line_end, std::size_t until, std::size_t& next,
                         std::int64_t& lines, Visit& visit);
  void TakeLineEnd(char end);
  void FindWhetherEnded();
  void CheckOpen() const;
  [[noreturn]] void FailClosed() const;

  Disk& disk_;
  std::string path_;  // for messages
  int fd_ = -1;
  std::size_t read_size_;
  Background background_ = Background::kThread;
  std::function<void()> while_reading_;
  std::function<void()> before_next_block_;
  std::unique_ptr<ReadAhead> reader_;
  // Blocks taken from the reader ahead of time, to look past a byte 26 in
  // a stream that cannot be read at an offset.
  std::deque<ReadAhead::Block> blocks_ahead_;
  bool seekable_ = true;
  // The block of the file being read; data_ points into it, at the line
  // kept from the block before, then the block's own bytes.
  char* block_buffer_ = nullptr;
  char* data_ = nullptr;
  // The bytes read are data_[0, end_); the unread ones begin at next_. The line
  // being read stands at [line_from_, line_to_), its NUL bytes removed.
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::size_t line_from_ = 0;
  std::size_t line_to_ = 0;
  // DropNulBytes left no NUL byte in [next_, nul_free_to_).
  std::size_t nul_free_to_ = 0;
  // The special bytes (CR, LF, NUL, 26) of the block of the buffer that
  // begins at block_, one bit for each byte.
  static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1) / 2;
  std::size_t block_ = kNoBlock;
  std::uint64_t block_specials_ = 0;
  bool data_ended_ = false;  // a read found no more data
  bool ended_ = false;       // no line left: end of data or byte 26
  bool first_line_read_ = false;
  std::string_view first_line_end_;
  std::uint64_t bytes_read_ = 0;  // of the file, the offset of end_
  // The file offset of a byte known to be data after a byte 26, so that a
  // run of bytes 26 is looked past once only.
  std::uint64_t data_known_at_ = 0;
  FileState state_;
  Permissions permissions_;
};

// Writes lines into a NewFile (or another WriteTarget): the file takes the
// name `host_path` only once Close has put all of it on disk; until then, and for good when the run
// ends early, whatever stood at that name stays as it was. A thread of its
// own writes each full buffer while the next one is filled.
class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  // Creates the new file. Fails with "Path not found", "Permission denied",
  // "Path/File access error" (a directory at `host_path`, or with
  // ExistingName::kRefused any file there), ... `buffer_size` (at least 1)
  // is how many bytes are gathered before each write, on the caller's
  // thread kCallersThreadBufferSize at most; `background` says where they
  // are written (kBySize: on the caller's thread).
  OutputFile(Disk& disk, const std::string& host_path, std::size_t buffer_size = kBufferSize,
             ExistingName existing = ExistingName::kReplaced,
             Background background = Background::kThread);
  // Writes into `target` instead, such as standard output, which `name`
  // stands for in messages; Close flushes and syncs it, and there is no
  // name to give.
  OutputFile(WriteTarget& target, std::string name, std::size_t buffer_size);
  // Removes the unfinished file without flushing what is still buffered.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The line end that WriteLine puts after each text: "\r\n" (the default),
  // "\r" or "\n". Fails with "Illegal function call" for anything else.
  void set_line_end(std::string_view line_end);
  // Writes `text` and the line end. Fails with "Disk full", ...
  void WriteLine(std::string_view text) {
    if (open_ && text.size() + line_end_size_ <= capacity_ - used_) {
      // Most lines fit in the buffer. The line end goes in as two bytes
      // whatever its length, into the slack behind the buffer if need be.
      std::memcpy(buffer_ + used_, text.data(), text.size());
      std::memcpy(buffer_ + used_ + text.size(), line_end_, 2);
      used_ += text.size() + line_end_size_;
    } else {
      WriteLineInParts(text);
    }
  }
  // Writes `bytes` as they are, line ends included.
  void WriteBytes(std::string_view bytes) {
    if (open_ && bytes.size() <= capacity_ - used_) {
      std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      CheckOpen();
      Put(bytes.data(), bytes.size());
    }
  }
  // Writes `count` commas, at most 3.
  void WriteCommas(std::size_t count) {
    if (open_ && count <= capacity_ - used_) {
      std::memcpy(buffer_ + used_, ",,,", 3);  // into the slack when need be
      used_ += count;
    } else {
      WriteBytes(std::string_view(",,,", count));
    }
  }
  // Called every few milliseconds while the writing waits for the disk; it
  // may throw to end the writing.
  void set_while_writing(std::function<void()> call) { while_writing_ = std::move(call); }
  // The permissions the file gets on Close, such as those of the file it is
  // a copy of; by default those of any new file.
  void set_permissions(const Permissions& permissions) { permissions_ = permissions; }
  // Flushes, syncs to disk, closes and gives the file its name; fails rather
  // than leave a copy whose data may not be on disk. Says how much of the
  // permissions the file took.
  AccessCopied Close();
  // The file as Close put it in place.
  const FileState& state() const { return state_; }

 private:
  void WriteLineInParts(std::string_view text);
  void Put(const char* data, std::size_t size);
  void Flush();
  void CheckOpen() const;

  std::string path_;               // for messages
  std::unique_ptr<NewFile> file_;  // null when writing into a target of the caller's
  bool open_ = true;
  std::optional<Permissions> permissions_;
  FileState state_;
  std::size_t capacity_;
  std::function<void()> while_writing_;
  std::unique_ptr<WriteBehind> writer_;  // writes into file_
  char* buffer_;                         // capacity_ bytes and two of slack
  std::size_t used_ = 0;
  char line_end_[2] = {'\r', '\n'};
  std::size_t line_end_size_ = 2;
};

static_assert(InputFile::kBlock == kMaskBytes, "a block of the search is one mask");

template <typename Visit>
bool InputFile::TakeLinesOneByOne(std::string_view line_end, std::size_t until, std::size_t& next,
                                  std::int64_t& lines, Visit& visit) {
  // The search keeps the block it looked at in locals, as `visit` writes
  // through pointers that the compiler cannot tell from this object.
  std::size_t block = block_;
  std::uint64_t specials = block_specials_;
  const auto find_special = [&](std::size_t from) {
    const std::size_t offset = from - block;  // huge when from < block
    const std::uint64_t ahead = offset < kBlock ? specials >> offset : 0;
    if (ahead != 0) return from + static_cast<std::size_t>(__builtin_ctzll(ahead));
    const std::size_t found = NextSpecial(from);
    block = block_;
    specials = block_specials_;
    return found;
  };
  return io::TakeLinesOneByOne(data_, next, until, end_, false, line_end, kLongestText, lines,
                               find_special, visit);
}

// The position of the first special byte from `from` on, or end_. The bits
// of one block are kept from call to call, so that the lines of a block
// are found without searching the block again. Inline, for the taking of
// ordinary lines one by one.
inline std::size_t InputFile::NextSpecial(std::size_t from) {
  std::size_t block_at = from;
  const std::size_t offset = from - block_;  // huge when from < block_
  if (offset < kBlock) {
    const std::uint64_t ahead = block_specials_ >> offset;
    if (ahead != 0) return from + static_cast<std::size_t>(__builtin_ctzll(ahead));
    block_at = block_ + kBlock;
  }
  for (; block_at < end_; block_at += kBlock) {
    block_ = block_at;
    block_specials_ = LineSpecialBits(data_ + block_at);
    // Bytes from end_ on are not data (the buffer has kBlock bytes of slack).
    if (end_ - block_at < kBlock) block_specials_ &= (std::uint64_t{1} << (end_ - block_at)) - 1;
    if (block_specials_ != 0)
      return block_at + static_cast<std::size_t>(__builtin_ctzll(block_specials_));
  }
  return end_;
}

}  // namespace io

#endif  // PLACEFIX_IO_SEQUENTIAL_FILE_H_
