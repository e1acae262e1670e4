/*
 * Maps indexes from 1 onto a fixed array of 50 slots; a write outside them throws
 * std::out_of_range.
 */
#include "chooser/file_table.h"

#include <stdexcept>

namespace chooser {

void FileTable::Clear() { entries_.fill(FileEntry{}); }

const FileEntry& FileTable::at(int index) const {
  // Static, because the reference returned must outlive the call.
  static const FileEntry kEmpty;
  if (index < 1 || index > kCapacity) return kEmpty;
  return entries_[index - 1];
}

void FileTable::Set(int index, FileEntry entry) {
  if (index < 1 || index > kCapacity) throw std::out_of_range("file table index");
  entries_[index - 1] = std::move(entry);
}

}  // namespace chooser
