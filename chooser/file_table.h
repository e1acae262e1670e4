// The table of GEDCOM files a directory listing yields: up to 50 entries of
// name, size, date and time, indexed from 1, with the page position and the
// index the user chose.
#ifndef PLACEFIX_CHOOSER_FILE_TABLE_H_
#define PLACEFIX_CHOOSER_FILE_TABLE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "io/host_file.h"

namespace chooser {

struct FileEntry {
  std::string name;  // base name padded with blanks to 12; "" for no entry
  std::string size;
  std::string date;
  std::string time;
  // The file the entry was listed for, fixed then; none for an entry that a
  // line of another kind gave.
  std::optional<io::HostFile> host = std::nullopt;
  bool operator==(const FileEntry&) const = default;
};

class FileTable {
 public:
  static constexpr int kCapacity = 50;

  // Every entry empty.
  void Clear();
  // The entry at `index`; an empty entry for an index outside 1-50.
  const FileEntry& at(int index) const;
  // Fills the entry at `index` (1-50).
  void Set(int index, FileEntry entry);

  // After a capture: the number of entries. On the chooser's pages: the
  // index of the first entry shown.
  std::int16_t position = 0;
  // The index of the entry the user picked.
  std::int16_t chosen = 0;

 private:
  std::array<FileEntry, kCapacity> entries_;
};

}  // namespace chooser

#endif  // PLACEFIX_CHOOSER_FILE_TABLE_H_
