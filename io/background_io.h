// Reading ahead and writing behind, each in a thread of its own, so that the
// program works on one buffer of a file while the next is read and the last
// is written. Both hand whole buffers over, never copy them, and stop and
// join their threads when they are destroyed. A failure in a thread travels
// to the program's thread, which throws it at its next call.
#ifndef PLACEFIX_IO_BACKGROUND_IO_H_
#define PLACEFIX_IO_BACKGROUND_IO_H_

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "io/new_file.h"
#include "io/threads.h"

namespace io {

// Whether reading ahead and writing behind run in a thread of their own, or
// on the caller's thread as it asks: for a small file, starting a thread
// costs more than it could save. kBySize is for an input file, which
// chooses one of the two from its size once it is open (InputFile); to the
// reader and the writer themselves it is the caller's thread.
enum class Background { kThread, kCallersThread, kBySize };

// On the caller's thread a file is read and written through buffers of at
// most this many bytes, used again and again: fresh memory costs the system
// a fault and the clearing of every page. Measured on a file of 1 MiB: the
// whole program took 0.81 of its time with these rather than 1 MiB
// buffers.
inline constexpr std::size_t kCallersThreadBufferSize = std::size_t{128} << 10;

// Reads a file block after block with `read`, which reads up to the size it
// is given into the place it is given and returns the bytes read (0 at the
// end of data) or throws.
class ReadAhead {
 public:
  using ReadFunction = std::function<std::size_t(char* into, std::size_t size)>;
  // The buffers it reads into: one being converted, three read ahead; on
  // the caller's thread one being converted and one read into.
  static constexpr std::size_t kBuffers = 4;
  static constexpr std::size_t kBuffersOnCallersThread = 2;
  // Every buffer has `front` bytes of room before the `read_size` bytes it
  // is read into, and `slack` bytes behind them.
  ReadAhead(ReadFunction read, std::size_t read_size, std::size_t front, std::size_t slack,
            Background background = Background::kThread);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  struct Block {
    char* buffer = nullptr;  // the data stands from buffer + front on
    std::size_t size = 0;    // 0: the end of data
  };
  // The next block of the file, in order. Throws the read's failure.
  Block Next(const WhileWaiting& while_waiting) EXCLUDES(mutex_);
  // Lets the buffer of a block taken by Next be read into again.
  void GiveBack(char* buffer) EXCLUDES(mutex_);

 private:
  struct Read {
    Block block;
    std::exception_ptr failure;
  };
  void ReadBlocks() EXCLUDES(mutex_);
  Block ReadNow() EXCLUDES(mutex_);

  ReadFunction read_;
  std::size_t read_size_;
  std::size_t front_;
  base::Mutex mutex_;
  base::CondVar changed_;
  std::deque<char*> free_ GUARDED_BY(mutex_);  // before buffers_, which fill it
  std::vector<std::unique_ptr<char[]>> buffers_;
  std::deque<Read> read_blocks_ GUARDED_BY(mutex_);
  bool stop_ GUARDED_BY(mutex_) = false;
  // Last: it starts once all the rest stands. Not joinable when it could
  // not be started: Next then reads itself.
  std::thread thread_;
};

// Writes buffers into `file` in the order given, then syncs its data.
class WriteBehind {
 public:
  // Buffers of `buffer_size` bytes.
  WriteBehind(WriteTarget& file, std::size_t buffer_size,
              Background background = Background::kThread);
  // Drops what is not written yet.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // A buffer to fill, once one is free. Throws an earlier write's failure.
  char* FreeBuffer(const WhileWaiting& while_waiting) EXCLUDES(mutex_);
  // Has the first `size` bytes of `buffer`, one of FreeBuffer's, written.
  void Write(char* buffer, std::size_t size) EXCLUDES(mutex_);
  // Waits until everything given is written and its data is on disk.
  // Throws the failure of any write or of the sync.
  void Finish(const WhileWaiting& while_waiting) EXCLUDES(mutex_);
  // Whether a thread of its own writes; else each Write has written its
  // buffer before it returns.
  bool writes_behind() const { return thread_.joinable(); }

 private:
  struct Pending {
    char* buffer;
    std::size_t size;
  };
  void WriteBuffers() EXCLUDES(mutex_);
  void SyncWritten() EXCLUDES(mutex_);
  void ThrowAnyFailure() REQUIRES(mutex_);

  WriteTarget& file_;
  base::Mutex mutex_;
  base::CondVar changed_;
  std::deque<char*> free_ GUARDED_BY(mutex_);  // before buffers_, which fill it
  std::vector<std::unique_ptr<char[]>> buffers_;
  std::deque<Pending> pending_ GUARDED_BY(mutex_);
  std::exception_ptr failure_ GUARDED_BY(mutex_);
  bool finish_ GUARDED_BY(mutex_) = false;
  bool finished_ GUARDED_BY(mutex_) = false;
  bool stop_ GUARDED_BY(mutex_) = false;
  // Last: it starts once all the rest stands. Not joinable when it could
  // not be started: Write and Finish then write and sync themselves.
  std::thread thread_;
};

}  // namespace io

#endif  // PLACEFIX_IO_BACKGROUND_IO_H_
