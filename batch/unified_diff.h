// The changes a conversion makes, as `diff -u` prints them: the converted
// text arrives as the run writes it and is set against the original, read
// from its own descriptor, line by line (a line ends at LF, as for `diff`
// and `patch`). Only a window of lines and the hunk being built are held,
// whatever the size of the file.
#ifndef PLACEFIX_BATCH_UNIFIED_DIFF_H_
#define PLACEFIX_BATCH_UNIFIED_DIFF_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/disk.h"
#include "io/new_file.h"

namespace batch {

// The lines of a stream of bytes, each with its LF (the last may have none).
class LineSplitter {
 public:
  // Reads up to `size` bytes into `into`; 0 at the end.
  using Read = std::function<std::size_t(char* into, std::size_t size)>;
  explicit LineSplitter(Read read) : read_(std::move(read)) {}
  // The next line into `line`; false at the end.
  bool Next(std::string& line);

 private:
  Read read_;
  std::string buffer_;
  std::size_t next_ = 0;     // where the next line begins in buffer_
  std::size_t scanned_ = 0;  // buffer_ holds no LF from next_ up to here
  bool ended_ = false;
};

// The two headers of a diff: "--- " and "+++ " lines, each a name and a time.
struct DiffHeaders {
  std::string old_header;
  std::string new_header;
};

// "NAME\t2026-12-25 02:45:39.123456789 +0000", as `diff` names a file.
std::string DiffHeader(std::string_view name, std::int64_t seconds, long nanoseconds);

// Where a hunk larger than UnifiedDiff holds waits until it is printed: a
// file no one else sees, in `directory`, read back through `disk`.
class HunkSpill {
 public:
  HunkSpill(io::Disk& disk, std::string directory)
      : disk_(disk), directory_(std::move(directory)) {}
  ~HunkSpill();
  HunkSpill(const HunkSpill&) = delete;
  HunkSpill& operator=(const HunkSpill&) = delete;

  void Append(std::string_view bytes);
  // Hands what was appended to `print`, piece by piece, and forgets it.
  void Drain(const std::function<void(std::string_view)>& print);

 private:
  void Open();

  io::Disk& disk_;
  std::string directory_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Sets the text written into it against `old_lines`; prints the hunks to
// `print` as they are complete, the headers before the first, nothing at
// all when the two are the same. SyncData ends the new text and prints
// what is left. A hunk is held in memory up to a few MiB, and beyond in
// `spill`.
class UnifiedDiff : public io::WriteTarget {
 public:
  using Print = std::function<void(std::string_view)>;
  UnifiedDiff(LineSplitter& old_lines, DiffHeaders headers, Print print, HunkSpill& spill);

  void Write(const char* data, std::size_t size) override;
  void SyncData() override;

  // Lines of context around each change.
  static constexpr std::size_t kContext = 3;

 private:
  void Advance(bool final);
  bool PullOld(std::size_t count);
  void Resync();
  bool Matches(std::size_t i, std::size_t j);
  void Common();
  void Change(std::size_t old_count, std::size_t new_count);
  void AddLine(char mark, const std::string& line);
  void CloseHunk(std::size_t context);

  LineSplitter& old_lines_;
  DiffHeaders headers_;
  Print print_;
  HunkSpill& spill_;
  bool old_ended_ = false;
  bool new_ended_ = false;
  std::string partial_;  // the new text's line not yet ended
  std::deque<std::string> old_;
  std::deque<std::string> new_;
  std::int64_t old_number_ = 1;  // the line numbers of the fronts of old_ and new_
  std::int64_t new_number_ = 1;
  std::deque<std::string> before_;  // common lines before the next change
  bool in_hunk_ = false;
  std::deque<std::string> after_;  // common lines after the hunk's last change
  std::string body_;
  std::int64_t hunk_old_start_ = 0;
  std::int64_t hunk_new_start_ = 0;
  std::int64_t hunk_old_count_ = 0;
  std::int64_t hunk_new_count_ = 0;
  bool printed_headers_ = false;
};

}  // namespace batch

#endif  // PLACEFIX_BATCH_UNIFIED_DIFF_H_
