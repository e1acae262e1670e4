#include "batch/unified_diff.h"

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "io/file_error.h"

namespace batch {
namespace {

// How far ahead, in lines of each side, a change is looked past for the
// lines where the two agree again, and how many lines in a row must agree.
constexpr std::size_t kWindow = 64;
constexpr std::size_t kAgreeing = 1;
constexpr std::size_t kReadChunk = std::size_t{64} << 10;
// The bytes of a hunk held in memory; the rest waits in a HunkSpill.
constexpr std::size_t kHeldHunk = std::size_t{4} << 20;

// A hunk's range as `diff -u` writes it: "START,COUNT", "START" for one
// line, and the line before it for none.
std::string Range(std::int64_t start, std::int64_t count) {
  if (count == 1) return std::to_string(start);
  return std::to_string(count == 0 ? start - 1 : start) + "," + std::to_string(count);
}

}  // namespace

bool LineSplitter::Next(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find('\n', scanned_);
    if (end != std::string::npos) {
      line.assign(buffer_, next_, end + 1 - next_);
      next_ = scanned_ = end + 1;
      return true;
    }
    if (ended_) {
      if (next_ == buffer_.size()) return false;
      line.assign(buffer_, next_);
      next_ = scanned_ = buffer_.size();
      return true;
    }
    buffer_.erase(0, next_);
    next_ = 0;
    scanned_ = buffer_.size();
    buffer_.resize(scanned_ + kReadChunk);
    const std::size_t got = read_(buffer_.data() + scanned_, kReadChunk);
    buffer_.resize(scanned_ + got);
    ended_ = got == 0;
  }
}

std::string DiffHeader(std::string_view name, std::int64_t seconds, long nanoseconds) {
  const time_t time = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&time, &local);
  char when[64];
  const std::size_t date = strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  char zone[16];
  strftime(zone, sizeof zone, "%z", &local);
  std::snprintf(when + date, sizeof when - date, ".%09ld %s", nanoseconds, zone);
  return std::string(name) + "\t" + when;
}

HunkSpill::~HunkSpill() {
  if (fd_ >= 0) (void)disk_.Close(fd_);
}

// A file without a name where the system can make one, else one whose name
// goes at once.
void HunkSpill::Open() {
  const int flags = O_RDWR | O_CLOEXEC;
  io::Result<int> opened = disk_.Open(directory_, flags | O_TMPFILE, 0600);
  if (!opened.ok()) {
    const std::string path = directory_ + "/hunk";
    opened = disk_.Open(path, flags | O_CREAT | O_EXCL, 0600);
    if (opened.ok()) (void)disk_.Unlink(path);
  }
  if (!opened.ok()) io::FailWithErrno(opened.error, "creating a scratch file in", directory_);
  fd_ = opened.value;
}

void HunkSpill::Append(std::string_view bytes) {
  if (fd_ < 0) Open();
  while (!bytes.empty()) {
    const io::Result<std::size_t> put = disk_.Write(fd_, bytes.data(), bytes.size());
    if (put.error == EINTR) continue;
    if (!put.ok() || put.value == 0)
      io::FailWithErrno(put.ok() ? ENOSPC : put.error, "writing a scratch file in", directory_);
    bytes.remove_prefix(put.value);
    size_ += put.value;
  }
}

void HunkSpill::Drain(const std::function<void(std::string_view)>& print) {
  std::string chunk(kReadChunk, '\0');
  for (std::uint64_t offset = 0; offset < size_;) {
    const io::Result<std::size_t> got = disk_.ReadAt(fd_, chunk.data(), chunk.size(), offset);
    if (got.error == EINTR) continue;
    if (!got.ok() || got.value == 0)
      io::FailWithErrno(got.ok() ? EIO : got.error, "reading a scratch file in", directory_);
    print(std::string_view(chunk.data(), got.value));
    offset += got.value;
  }
  if (fd_ >= 0) (void)disk_.Close(fd_);
  fd_ = -1;
  size_ = 0;
}

UnifiedDiff::UnifiedDiff(LineSplitter& old_lines, DiffHeaders headers, Print print,
                         HunkSpill& spill)
    : old_lines_(old_lines),
      headers_(std::move(headers)),
      print_(std::move(print)),
      spill_(spill) {}

void UnifiedDiff::Write(const char* data, std::size_t size) {
  const std::string_view text(data, size);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      partial_.append(text.substr(at));
      return;
    }
    partial_.append(text.substr(at, end + 1 - at));
    new_.push_back(std::move(partial_));
    partial_.clear();
    Advance(false);
    at = end + 1;
  }
}

void UnifiedDiff::SyncData() {
  if (!partial_.empty()) new_.push_back(std::move(partial_));
  partial_.clear();
  new_ended_ = true;
  Advance(true);
  if (in_hunk_) CloseHunk(kContext);
}

// Takes the lines the two sides agree on, and each change once the lines
// after it are known (all of them at the end, `final`).
void UnifiedDiff::Advance(bool final) {
  for (;;) {
    while (!new_.empty() && PullOld(1) && old_.front() == new_.front()) Common();
    if (new_.empty()) {
      if (!final) return;
      while (PullOld(1)) Change(old_.size(), 0);
      return;
    }
    if (old_.empty()) {  // the original has ended: the rest is added
      Change(0, new_.size());
      continue;
    }
    if (!final && new_.size() < kWindow + kAgreeing) return;
    PullOld(kWindow + kAgreeing);
    Resync();
  }
}

// Reads the original until `count` of its lines are held; false when it
// ends before.
bool UnifiedDiff::PullOld(std::size_t count) {
  while (old_.size() < count && !old_ended_) {
    std::string line;
    if (old_lines_.Next(line)) {
      old_.push_back(std::move(line));
    } else {
      old_ended_ = true;
    }
  }
  return old_.size() >= count;
}

// The fronts differ: the change is what comes before the nearest lines
// where the two agree again, the fewest lines of both first. When they do
// not agree within the window, the window's lines are the change, and the
// search goes on behind them.
void UnifiedDiff::Resync() {
  const std::size_t olds = std::min(old_.size(), kWindow);
  const std::size_t news = std::min(new_.size(), kWindow);
  for (std::size_t d = 1; d <= olds + news; ++d) {
    for (std::size_t i = d > news ? d - news : 0; i <= std::min(d, olds); ++i) {
      if (Matches(i, d - i)) {
        Change(i, d - i);
        return;
      }
    }
  }
  Change(olds, news);
}

// Whether the two agree from old line `i` and new line `j` on, as far as
// kAgreeing lines or both their ends.
bool UnifiedDiff::Matches(std::size_t i, std::size_t j) {
  for (std::size_t k = 0; k < kAgreeing; ++k) {
    const bool has_old = PullOld(i + k + 1);
    const bool has_new = new_.size() > j + k;
    if (!has_new && !new_ended_) return false;
    if (!has_old || !has_new) return has_old == has_new;
    if (old_[i + k] != new_[j + k]) return false;
  }
  return true;
}

// The fronts agree.
void UnifiedDiff::Common() {
  std::string line = std::move(old_.front());
  old_.pop_front();
  new_.pop_front();
  ++old_number_;
  ++new_number_;
  if (!in_hunk_) {
    before_.push_back(std::move(line));
    if (before_.size() > kContext) before_.pop_front();
    return;
  }
  after_.push_back(std::move(line));
  // Changes further apart than twice the context go into hunks of their own.
  if (after_.size() > 2 * kContext) CloseHunk(kContext);
}

// The first `old_count` lines of the original give way to the first
// `new_count` of the new text.
void UnifiedDiff::Change(std::size_t old_count, std::size_t new_count) {
  std::deque<std::string>& context = in_hunk_ ? after_ : before_;
  if (!in_hunk_) {
    in_hunk_ = true;
    hunk_old_start_ = old_number_ - static_cast<std::int64_t>(before_.size());
    hunk_new_start_ = new_number_ - static_cast<std::int64_t>(before_.size());
    hunk_old_count_ = hunk_new_count_ = 0;
  }
  for (const std::string& line : context) AddLine(' ', line);
  context.clear();
  for (std::size_t k = 0; k < old_count; ++k) {
    AddLine('-', old_.front());
    old_.pop_front();
    ++old_number_;
  }
  for (std::size_t k = 0; k < new_count; ++k) {
    AddLine('+', new_.front());
    new_.pop_front();
    ++new_number_;
  }
}

void UnifiedDiff::AddLine(char mark, const std::string& line) {
  body_ += mark;
  body_ += line;
  if (!line.ends_with('\n')) body_ += "\n\\ No newline at end of file\n";
  if (mark != '+') ++hunk_old_count_;
  if (mark != '-') ++hunk_new_count_;
  if (body_.size() >= kHeldHunk) {
    spill_.Append(body_);
    body_.clear();
  }
}

// Prints the hunk with up to `context` of the common lines after it; the
// last kContext of them may lead the next hunk.
void UnifiedDiff::CloseHunk(std::size_t context) {
  for (std::size_t k = 0; k < std::min(context, after_.size()); ++k) AddLine(' ', after_[k]);
  if (!printed_headers_) {
    print_("--- " + headers_.old_header + "\n+++ " + headers_.new_header + "\n");
    printed_headers_ = true;
  }
  print_("@@ -" + Range(hunk_old_start_, hunk_old_count_) + " +" +
         Range(hunk_new_start_, hunk_new_count_) + " @@\n");
  spill_.Drain(print_);
  print_(body_);
  body_.clear();
  in_hunk_ = false;
  while (after_.size() > kContext) after_.pop_front();
  before_ = std::move(after_);
  after_.clear();
}

}  // namespace batch
