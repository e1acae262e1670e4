/*
 * Passes buffers round between the program and a thread that does the file calls. A buffer goes
 * from the free queue to the side that fills it, through a second queue to the side that empties
 * it, and back to the free queue. The queues and flags change under one mutex, and the file calls
 * run outside it so that neither side waits for the disk while holding the lock. Without a thread
 * the same calls do the file work directly.
 */
#include "io/background_io.h"

namespace io {
namespace {

constexpr std::size_t kWriteBuffers = 3;  // one being filled, two being written
// On the caller's thread a buffer is written before the next is filled.
constexpr std::size_t kWriteBuffersOnCallersThread = 1;

// The returned vector owns the memory while `free` holds bare pointers into it, so the vector must
// live as long as they are used. The bytes are left uninitialised.
std::vector<std::unique_ptr<char[]>> Buffers(std::size_t count, std::size_t size,
                                             std::deque<char*>& free) {
  std::vector<std::unique_ptr<char[]>> buffers;
  for (std::size_t i = 0; i < count; ++i) {
    buffers.push_back(std::make_unique_for_overwrite<char[]>(size));
    free.push_back(buffers.back().get());
  }
  return buffers;
}

}  // namespace

ReadAhead::ReadAhead(ReadFunction read, std::size_t read_size, std::size_t front, std::size_t slack,
                     Background background)
    : read_(std::move(read)),
      read_size_(read_size),
      front_(front),
      buffers_(Buffers(background == Background::kThread ? kBuffers : kBuffersOnCallersThread,
                       front + read_size + slack, free_)),
      thread_(background == Background::kThread ? ThreadIfPossible([this] { ReadBlocks(); })
                                                : std::thread()) {}

ReadAhead::~ReadAhead() {
  {
    const base::MutexLock lock(mutex_);
    stop_ = true;
  }
  changed_.NotifyAll();
  // A read already under way is finished first; the thread uses the members until it is joined.
  if (thread_.joinable()) thread_.join();
}

// Reads into every free buffer in turn until the data ends, a read fails or
// the reading is stopped.
void ReadAhead::ReadBlocks() {
  for (;;) {
    Read read;
    {
      const base::MutexLock lock(mutex_);
      while (!stop_ && free_.empty()) changed_.Wait(mutex_);
      if (stop_) return;
      read.block.buffer = free_.front();
      free_.pop_front();
    }
    try {
      read.block.size = read_(read.block.buffer + front_, read_size_);
    } catch (...) {
      read.failure = std::current_exception();
    }
    // The empty block or the failure is queued like any other, so Next meets it after all the data
    // before it. Nothing is queued after it, so the caller must take it as the end.
    const bool last = read.failure || read.block.size == 0;
    {
      const base::MutexLock lock(mutex_);
      read_blocks_.push_back(std::move(read));
    }
    changed_.NotifyAll();
    if (last) return;
  }
}

// Without a thread of its own the reading is done here, a block at a time.
ReadAhead::Block ReadAhead::ReadNow() {
  Block block;
  {
    const base::MutexLock lock(mutex_);
    // There is no wait here: the caller must have given back a buffer before it holds them all.
    block.buffer = free_.front();
    free_.pop_front();
  }
  try {
    block.size = read_(block.buffer + front_, read_size_);
  } catch (...) {
    // The lock is already released here, as GiveBack takes it itself.
    GiveBack(block.buffer);
    throw;
  }
  return block;
}

ReadAhead::Block ReadAhead::Next(const WhileWaiting& while_waiting) {
  // A thread that has run to its end stays joinable until joined, so blocks still queued are
  // handed out.
  if (!thread_.joinable()) return ReadNow();
  Read read;
  {
    const base::MutexLock lock(mutex_);
    SlicedWait wait(while_waiting);
    while (read_blocks_.empty()) wait.Next(mutex_, changed_);
    read = std::move(read_blocks_.front());
    read_blocks_.pop_front();
  }
  if (read.failure) std::rethrow_exception(read.failure);
  return read.block;
}

void ReadAhead::GiveBack(char* buffer) {
  {
    const base::MutexLock lock(mutex_);
    free_.push_back(buffer);
  }
  changed_.NotifyAll();
}

WriteBehind::WriteBehind(WriteTarget& file, std::size_t buffer_size, Background background)
    : file_(file),
      buffers_(
          Buffers(background == Background::kThread ? kWriteBuffers : kWriteBuffersOnCallersThread,
                  buffer_size, free_)),
      thread_(background == Background::kThread ? ThreadIfPossible([this] { WriteBuffers(); })
                                                : std::thread()) {}

WriteBehind::~WriteBehind() {
  {
    const base::MutexLock lock(mutex_);
    stop_ = true;
  }
  changed_.NotifyAll();
  if (thread_.joinable()) thread_.join();
}

// Writes what is given in order and, once asked to finish, syncs. After a
// failure nothing more is written; the buffers still come back.
void WriteBehind::WriteBuffers() {
  for (;;) {
    Pending pending{};
    bool failed = false;
    {
      const base::MutexLock lock(mutex_);
      while (!stop_ && !finish_ && pending_.empty()) changed_.Wait(mutex_);
      if (stop_) return;
      if (pending_.empty()) break;  // finishing, and all is written
      pending = pending_.front();
      pending_.pop_front();
      // Copied under the lock so that the write below can run without it.
      failed = failure_ != nullptr;
    }
    std::exception_ptr failure;
    try {
      if (!failed) file_.Write(pending.buffer, pending.size);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const base::MutexLock lock(mutex_);
      if (failure) failure_ = failure;
      free_.push_back(pending.buffer);
    }
    changed_.NotifyAll();
  }
  SyncWritten();
}

void WriteBehind::SyncWritten() {
  std::exception_ptr failure;
  try {
    file_.SyncData();
  } catch (...) {
    failure = std::current_exception();
  }
  {
    const base::MutexLock lock(mutex_);
    // The sync is tried even after a failed write, but the earlier failure is the one kept.
    if (failure && !failure_) failure_ = failure;
    // Set on failure too, or Finish would wait for ever.
    finished_ = true;
  }
  changed_.NotifyAll();
}

void WriteBehind::ThrowAnyFailure() {
  // The failure stays stored, so later calls throw it again.
  if (failure_) std::rethrow_exception(failure_);
}

char* WriteBehind::FreeBuffer(const WhileWaiting& while_waiting) {
  const base::MutexLock lock(mutex_);
  SlicedWait wait(while_waiting);
  while (!failure_ && free_.empty()) wait.Next(mutex_, changed_);
  ThrowAnyFailure();
  char* buffer = free_.front();
  free_.pop_front();
  return buffer;
}

void WriteBehind::Write(char* buffer, std::size_t size) {
  if (!thread_.joinable()) {
    // Without a thread of its own the writing is done here; the buffer is
    // free again once written.
    {
      const base::MutexLock lock(mutex_);
      // Freed before the write, so that a write that throws does not lose the buffer; no other
      // thread is there to take it meanwhile.
      free_.push_back(buffer);
    }
    file_.Write(buffer, size);
    return;
  }
  {
    const base::MutexLock lock(mutex_);
    ThrowAnyFailure();
    pending_.push_back({buffer, size});
  }
  changed_.NotifyAll();
}

void WriteBehind::Finish(const WhileWaiting& while_waiting) {
  if (!thread_.joinable()) return file_.SyncData();
  const base::MutexLock lock(mutex_);
  // The thread ends once the queue is empty and synced, so nothing may be given to Write after
  // this.
  finish_ = true;
  changed_.NotifyAll();
  SlicedWait wait(while_waiting);
  while (!finished_) wait.Next(mutex_, changed_);
  ThrowAnyFailure();
}

}  // namespace io
