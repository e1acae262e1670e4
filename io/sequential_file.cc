#include "io/sequential_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/failure.h"
#include "io/file_error.h"
#include "io/line_rule.h"

namespace io {
namespace {

constexpr std::size_t kSmallestRead = 4;  // enough for any byte-order mark
// The bytes at the start that tell wide text without a byte-order mark.
constexpr std::size_t kWideTextStart = 8;
constexpr const char* kClosedFile = "Bad file name or number";

// True when the bytes of `start`, taken in groups of four (at most two
// groups), are NUL exactly where `nul_at` says.
bool NulBytesAt(std::string_view start, const bool (&nul_at)[4]) {
  const std::size_t groups = std::min(start.size(), kWideTextStart) / 4;
  for (std::size_t i = 0; i < groups * 4; ++i) {
    if ((start[i] == '\0') != nul_at[i % 4]) return false;
  }
  return groups > 0;
}

// "UTF-16" or "UTF-32" when `start` opens with that byte-order mark, or
// without one shows the NUL bytes that text such as "0 HEAD" has in those
// encodings at every second or fourth byte; "" for everything the program
// reads byte for byte.
std::string_view WideEncoding(std::string_view start) {
  using namespace std::string_view_literals;
  if (start.starts_with("\xFF\xFE\0\0"sv) || start.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32";
  if (start.starts_with("\xFF\xFE"sv) || start.starts_with("\xFE\xFF"sv)) return "UTF-16";
  constexpr bool kUtf32Le[4] = {false, true, true, true}, kUtf32Be[4] = {true, true, true, false};
  constexpr bool kUtf16Le[4] = {false, true, false, true}, kUtf16Be[4] = {true, false, true, false};
  if (NulBytesAt(start, kUtf32Le) || NulBytesAt(start, kUtf32Be)) return "UTF-32";
  if (NulBytesAt(start, kUtf16Le) || NulBytesAt(start, kUtf16Be)) return "UTF-16";
  return "";
}

// The error an open of `host_path` that failed with `error_number` stands
// for: a missing directory on the way is a missing path, not a missing file.
int OpenError(Disk& disk, const std::string& host_path, int error_number) {
  if (error_number != ENOENT) return error_number;
  const Result<struct stat> directory = disk.Status(DirectoryOf(host_path));
  const bool directory_exists = directory.ok() && S_ISDIR(directory.value.st_mode);
  return directory_exists ? error_number : ENOTDIR;
}

// Reads up to `size` bytes of the file at `path`, retrying after a signal;
// 0 at the end of data.
std::size_t ReadSome(Disk& disk, int fd, char* into, std::size_t size, const std::string& path) {
  for (;;) {
    const Result<std::size_t> got = disk.Read(fd, into, size);
    if (got.ok()) return got.value;
    if (got.error != EINTR) FailWithErrno(got.error, "reading", path);
  }
}

// The same from file offset `offset`, leaving the file's own offset alone.
std::size_t ReadSomeAt(Disk& disk, int fd, char* into, std::size_t size, std::uint64_t offset,
                       const std::string& path) {
  for (;;) {
    const Result<std::size_t> got = disk.ReadAt(fd, into, size, offset);
    if (got.ok()) return got.value;
    if (got.error != EINTR) FailWithErrno(got.error, "reading", path);
  }
}

// The bytes an OutputFile gathers before each write.
std::size_t BufferCapacity(std::size_t buffer_size, Background background) {
  if (background != Background::kThread)
    buffer_size = std::min(buffer_size, kCallersThreadBufferSize);
  return std::max<std::size_t>(buffer_size, 1);
}

}  // namespace

InputFile::InputFile(Disk& disk, const std::string& host_path, std::size_t read_size,
                     Background background)
    : disk_(disk),
      path_(host_path),
      read_size_(std::max(read_size, kSmallestRead)),
      background_(background) {
  OpenRegularFile(host_path);
  FitToSize();
  StartReading();
}

// Reads no more at a time than the file holds, and for a small file under
// kBySize starts no thread: a file of 1 MiB is read on this thread through
// two buffers of 128 KiB, rather than by another through four of 1 MiB.
void InputFile::FitToSize() {
  const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(state_.size, 0));
  if (size < read_size_) read_size_ = std::max(static_cast<std::size_t>(size) + 1, kSmallestRead);
  if (background_ == Background::kBySize)
    background_ = size >= kThreadedSize ? Background::kThread : Background::kCallersThread;
  if (background_ != Background::kThread)
    read_size_ = std::min(read_size_, kCallersThreadBufferSize);
}

InputFile::InputFile(Disk& disk, int fd, std::string name, std::function<void()> while_reading,
                     std::size_t read_size)
    : disk_(disk),
      path_(std::move(name)),
      fd_(fd),
      read_size_(std::max(read_size, kSmallestRead)),
      while_reading_(std::move(while_reading)) {
  const Result<struct stat> status = disk_.StatusOf(fd_);
  if (!status.ok()) {
    (void)disk_.Close(fd_);
    FailWithErrno(status.error, "reading", path_);
  }
  state_ = StateOf(status.value);
  permissions_ = Permissions{
      static_cast<mode_t>(status.value.st_mode & 07777), status.value.st_gid, std::nullopt, {}};
  // A pipe cannot be read at an offset.
  char probe;
  seekable_ = disk_.ReadAt(fd_, &probe, 0, 0).error != ESPIPE;
  StartReading();
}

void InputFile::StartReading() {
  try {
    // A block has room in front for a line kept from the block before (at
    // most kLongestText, or the first few bytes of the file); kBlock more
    // bytes behind let the search read a whole block at the end.
    reader_ = std::make_unique<ReadAhead>(
        [this](char* into, std::size_t size) { return ReadSome(disk_, fd_, into, size, path_); },
        read_size_, kLongestText + kWideTextStart, kBlock, background_);
    Start();
  } catch (...) {
    reader_.reset();
    (void)disk_.Close(fd_);
    throw;
  }
}

// Opens the file `host_path` names only when it is a regular file: a FIFO
// would wait for a writer, a device might do anything. The open itself does
// not wait, and what it opened is checked again, in case the name changed.
void InputFile::OpenRegularFile(const std::string& host_path) {
  const Result<struct stat> named = disk_.Status(host_path);
  if (!named.ok()) FailWithErrno(OpenError(disk_, host_path, named.error), "opening", host_path);
  if (!S_ISREG(named.value.st_mode)) FailWithErrno(EISDIR, "opening", host_path);
  const Result<int> opened = disk_.Open(host_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (!opened.ok()) FailWithErrno(OpenError(disk_, host_path, opened.error), "opening", host_path);
  fd_ = opened.value;
  const Result<struct stat> open = disk_.StatusOf(fd_);
  const struct stat& status = open.value;
  int error_number = open.error;
  if (error_number == 0 && !S_ISREG(status.st_mode)) {
    error_number = EISDIR;
  } else if (error_number == 0) {
    error_number = disk_.MakeBlocking(fd_);
  }
  if (error_number != 0) {
    (void)disk_.Close(fd_);
    FailWithErrno(error_number, "opening", host_path);
  }
  state_ = StateOf(status);
  try {
    permissions_ = PermissionsOf(disk_, fd_, host_path);
  } catch (...) {
    (void)disk_.Close(fd_);
    throw;
  }
}

bool InputFile::Unchanged() const {
  CheckOpen();
  const Result<struct stat> status = disk_.StatusOf(fd_);
  if (!status.ok()) FailWithErrno(status.error, "reading", path_);
  return StateOf(status.value) == state_;
}

// Takes in the first bytes, enough to tell a wide encoding, refuses those
// and finds whether the file holds a line at all.
void InputFile::Start() {
  while (end_ < kWideTextStart && Refill()) {
  }
  const std::string_view encoding = WideEncoding(std::string_view(data_, end_));
  if (!encoding.empty())
    throw base::Failure("File is " + std::string(encoding) + " text, not supported",
                        "reading " + path_);
  FindWhetherEnded();
}

InputFile::~InputFile() {
  reader_.reset();  // before the file it reads is closed
  // Whatever the disk does, nothing leaves a destructor.
  try {
    if (fd_ >= 0) (void)disk_.Close(fd_);
  } catch (...) {
  }
}

// Takes in the next block that the reader has read. The line being read,
// then the bytes not yet looked at, go in front of it; the block before is
// let go.
bool InputFile::Refill() {
  if (data_ended_) return false;
  if (before_next_block_) before_next_block_();
  if (while_reading_) while_reading_();
  const ReadAhead::Block block = NextBlock();
  const std::size_t kept = line_to_ - line_from_;
  const std::size_t unread = end_ - next_;
  char* data = block.buffer + kLongestText + kWideTextStart - kept - unread;
  if (kept > 0) std::memcpy(data, data_ + line_from_, kept);
  if (unread > 0) std::memcpy(data + kept, data_ + next_, unread);
  if (block_buffer_ != nullptr) reader_->GiveBack(block_buffer_);
  block_buffer_ = block.buffer;
  data_ = data;
  line_from_ = 0;
  line_to_ = next_ = kept;
  end_ = kept + unread + block.size;
  nul_free_to_ = 0;
  block_ = kNoBlock;  // the bytes have moved
  bytes_read_ += block.size;
  data_ended_ = block.size == 0;
  return !data_ended_;
}

// The next byte that is not NUL, without taking it; false at the end of data.
bool InputFile::PeekPastNulBytes(char& next) {
  for (;;) {
    if (next_ == end_ && !Refill()) return false;
    if (!IsDropped(data_[next_])) break;
    ++next_;
  }
  next = data_[next_];
  return true;
}

// No line follows when the data ends, or when a byte 26 that ends the file
// comes before any other byte.
void InputFile::FindWhetherEnded() {
  char next;
  if (!PeekPastNulBytes(next)) {
    ended_ = true;
  } else if (next == kEndOfFile) {
    ++next_;
    ended_ = OnlyPaddingFollows();
    --next_;
  }
}

// Whether only padding follows the byte 26 just before next_, to the end of
// the file. Looks at the buffer, and past it reads ahead without moving
// anything in it.
bool InputFile::OnlyPaddingFollows() {
  const std::uint64_t offset = bytes_read_ - (end_ - next_);
  if (offset <= data_known_at_) return false;
  for (std::size_t i = next_; i < end_; ++i) {
    if (!IsPadding(data_[i])) {
      data_known_at_ = offset + (i - next_);
      return false;
    }
  }
  return data_ended_ || OnlyPaddingInFileFrom(bytes_read_);
}

ReadAhead::Block InputFile::NextBlock() {
  if (blocks_ahead_.empty()) return reader_->Next(while_reading_);
  const ReadAhead::Block block = blocks_ahead_.front();
  blocks_ahead_.pop_front();
  return block;
}

// The same as OnlyPaddingInFileFrom for a stream, from the blocks the reader
// has read ahead. It holds one block and reads into another, so it may look
// at the rest; past them it fails rather than guess.
bool InputFile::OnlyPaddingInBlocksAhead() {
  constexpr std::size_t kMostAhead = ReadAhead::kBuffers - 2;
  std::uint64_t offset = bytes_read_;
  for (std::size_t i = 0;; ++i) {
    if (i == blocks_ahead_.size()) {
      if (i == kMostAhead) throw base::Failure("Out of memory", "reading " + path_);
      blocks_ahead_.push_back(reader_->Next(while_reading_));
    }
    const ReadAhead::Block& block = blocks_ahead_[i];
    if (block.size == 0) return true;
    const char* data = block.buffer + kLongestText + kWideTextStart;
    const char* found = std::find_if(data, data + block.size, [](char c) { return !IsPadding(c); });
    if (found != data + block.size) {
      data_known_at_ = offset + static_cast<std::uint64_t>(found - data);
      return false;
    }
    offset += block.size;
  }
}

bool InputFile::OnlyPaddingInFileFrom(std::uint64_t offset) {
  if (!seekable_) return OnlyPaddingInBlocksAhead();
  char ahead[4096];
  constexpr std::uint64_t kBetweenCalls = std::uint64_t{1} << 20;
  for (std::size_t got; (got = ReadSomeAt(disk_, fd_, ahead, sizeof ahead, offset, path_)) > 0;
       offset += got) {
    if (while_reading_ && offset % kBetweenCalls < got) while_reading_();
    for (std::size_t i = 0; i < got; ++i) {
      if (!IsPadding(ahead[i])) {
        data_known_at_ = offset + i;
        return false;
      }
    }
  }
  return true;
}

std::string_view InputFile::ReadLineView() {
  CheckOpen();
  if (ended_) throw base::Failure("Input past end of file", "reading " + path_);
  line_from_ = line_to_ = next_;
  for (;;) {
    const char* unread = data_ + next_;
    const std::size_t count = NextSpecial(next_) - next_;
    // Behind a NUL byte the line's characters move up to close the gap.
    if (line_to_ != next_) std::memmove(data_ + line_to_, unread, count);
    line_to_ += count;
    next_ += count;
    if (line_to_ - line_from_ > kLongestText)
      throw base::Failure("Out of string space", "reading " + path_);
    if (next_ == end_) {
      if (Refill()) continue;
      ended_ = true;  // the last line, without line end
      break;
    }
    const char c = data_[next_++];
    if (IsDropped(c)) continue;
    if (c == kEndOfFile) {
      if (OnlyPaddingFollows()) {
        ended_ = true;
        break;
      }
      data_[line_to_++] = c;  // an ordinary character of the line
      continue;
    }
    TakeLineEnd(c);
    FindWhetherEnded();
    break;
  }
  first_line_read_ = true;
  return std::string_view(data_ + line_from_, line_to_ - line_from_);
}

bool InputFile::DropNulBytes(const char* limit) {
  CheckOpen();
  if (ended_) return false;
  const std::size_t to = limit == nullptr ? end_ : static_cast<std::size_t>(limit - data_);
  const std::size_t search_from = std::max(next_, nul_free_to_);
  nul_free_to_ = std::max(nul_free_to_, to);
  // From the end back: the bytes behind each run of NUL bytes move up to
  // those moved before them, which end at `to`.
  std::size_t kept = to;  // the bytes moved stand at [kept, to)
  std::size_t rest = to;  // the bytes still to move are [next_, rest)
  const auto move_up = [&](std::size_t from) {
    const std::size_t size = rest - from;
    kept -= size;
    if (kept != from) std::memmove(data_ + kept, data_ + from, size);
  };
  while (rest > search_from) {
    const void* found = ::memrchr(data_ + search_from, '\0', rest - search_from);
    if (found == nullptr) break;
    std::size_t run = static_cast<std::size_t>(static_cast<const char*>(found) - data_);
    move_up(run + 1);
    while (run > search_from && IsDropped(data_[run - 1])) --run;
    rest = run;
  }
  if (kept == rest) return false;
  move_up(next_);
  next_ = line_from_ = line_to_ = kept;
  block_ = kNoBlock;  // the bytes have moved
  return true;
}

// After `end`, a CR or an LF just taken: a CR takes an LF right behind it
// (NUL bytes between them dropped) into the same line end.
void InputFile::TakeLineEnd(char end) {
  std::string_view line_end = "\n";
  char next;
  if (end == '\r') {
    line_end = "\r";
    if (PeekPastNulBytes(next) && JoinsCr(next)) {
      ++next_;
      line_end = "\r\n";
    }
  }
  if (!first_line_read_) first_line_end_ = line_end;
}

void InputFile::Close() {
  CheckOpen();
  reader_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (const int error_number = disk_.Close(fd)) FailWithErrno(error_number, "closing", path_);
}

void InputFile::CheckOpen() const {
  if (fd_ < 0) FailClosed();
}

void InputFile::FailClosed() const { throw base::Failure(kClosedFile, "reading " + path_); }

OutputFile::OutputFile(Disk& disk, const std::string& host_path, std::size_t buffer_size,
                       ExistingName existing, Background background)
    : path_(host_path),
      file_(std::make_unique<NewFile>(disk, host_path, existing)),
      capacity_(BufferCapacity(buffer_size, background)),
      writer_(std::make_unique<WriteBehind>(*file_, capacity_ + 2, background)),
      buffer_(writer_->FreeBuffer(nullptr)) {}

OutputFile::OutputFile(WriteTarget& target, std::string name, std::size_t buffer_size)
    : path_(std::move(name)),
      capacity_(std::max<std::size_t>(buffer_size, 1)),
      writer_(std::make_unique<WriteBehind>(target, capacity_ + 2)),
      buffer_(writer_->FreeBuffer(nullptr)) {}

OutputFile::~OutputFile() = default;

void OutputFile::set_line_end(std::string_view line_end) {
  if (line_end != "\r\n" && line_end != "\r" && line_end != "\n")
    throw base::Failure("Illegal function call", "writing " + path_);
  line_end_size_ = line_end.size();
  std::memcpy(line_end_, line_end.data(), line_end_size_);
}

void OutputFile::WriteLineInParts(std::string_view text) {
  CheckOpen();
  Put(text.data(), text.size());
  Put(line_end_, line_end_size_);
}

void OutputFile::Put(const char* data, std::size_t size) {
  while (size > capacity_ - used_) {
    const std::size_t room = capacity_ - used_;
    std::memcpy(buffer_ + used_, data, room);
    used_ += room;
    data += room;
    size -= room;
    Flush();
  }
  std::memcpy(buffer_ + used_, data, size);
  used_ += size;
}

void OutputFile::Flush() {
  writer_->Write(buffer_, used_);
  used_ = 0;
  buffer_ = writer_->FreeBuffer(while_writing_);
}

AccessCopied OutputFile::Close() {
  CheckOpen();
  writer_->Write(buffer_, used_);
  used_ = 0;
  // A writer with a thread of its own syncs the data there, so that the
  // long wait passes while the program still watches its keys, and leaves
  // little to the commit's sync. Written on this thread, all of it is
  // written by now, and the commit's one sync puts the data on disk with
  // the metadata: a second sync would only wait for the disk twice.
  if (!file_ || writer_->writes_behind()) writer_->Finish(while_writing_);
  writer_.reset();
  open_ = false;
  // A target of the caller's has no name to give and no access to copy.
  if (!file_) return AccessCopied::kAll;
  const AccessCopied access = file_->Commit(permissions_);
  state_ = file_->state();
  file_.reset();
  return access;
}

void OutputFile::CheckOpen() const {
  if (!open_) throw base::Failure(kClosedFile, "writing " + path_);
}

}  // namespace io
