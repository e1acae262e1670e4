#include "chooser/listing_capture.h"

#include "base/text.h"
#include "io/sequential_file.h"

namespace chooser {
namespace {

// Columns `first` to `last` of `line`, as far as the line reaches.
std::string Columns(std::string_view line, int first, int last) {
  return base::Mid(line, first, last - first + 1);
}

// A month or day written with a leading blank gets a leading zero.
void FixBlank(std::string& line, int column) {
  if (static_cast<int>(line.size()) >= column && line[column - 1] == ' ') line[column - 1] = '0';
}

// The host file behind the entry named `name` (with its trailing blanks),
// among the files the listing command listed.
std::optional<io::HostFile> ListedHostFile(const std::optional<dos::Listing>& listed,
                                           std::string_view name) {
  if (!listed) return std::nullopt;
  const std::string base = base::RemoveTrailingBlanks(name);
  for (const dos::ListedFile& file : listed->files) {
    if (!file.is_directory && file.dos_name.base == base)
      return io::HostFile{listed->host_directory, file.host_name, file.identity};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileEntry> ParseListingLine(std::string line, std::string_view prefix,
                                          int prefix_column) {
  if (line.empty()) line = " ";
  if (base::Mid(line, prefix_column, static_cast<long>(prefix.size())) != prefix)
    return std::nullopt;
  if (line[0] == ' ' || Columns(line, 17, 22) == "     0") return std::nullopt;
  if (Columns(line, 14, 18) == "<DIR>") return std::nullopt;
  FixBlank(line, 24);
  FixBlank(line, 27);
  FileEntry entry;
  entry.size = Columns(line, 17, 22);
  entry.date = Columns(line, 24, 25) + "/" + Columns(line, 27, 28) + "/" + Columns(line, 30, 31);
  entry.name =
      base::Left(base::RemoveTrailingBlanks(Columns(line, 1, 8)) + std::string(12, ' '), 12);
  entry.time = Columns(line, 34, 39) + "m";
  return entry;
}

std::string ListingCommand(std::string_view path) {
  return "DIR " + dos::QuoteArgument(std::string(path) + "*.GED") + " > " + kListingFile;
}

namespace {

// True when a line that would be an entry is left in `listing`; reads on
// until it finds one or the end.
bool EntryLeft(io::InputFile& listing, const ListingRequest& request) {
  while (!listing.AtEnd()) {
    if (ParseListingLine(listing.ReadLine(), request.prefix, request.prefix_column)) return true;
  }
  return false;
}

}  // namespace

bool CaptureListing(dos::CommandInterpreter& interpreter, const ListingRequest& request,
                    FileTable& table) {
  table.Clear();
  // A refused listing (no match, no such directory) is written all the same,
  // its message lines begin with a blank and no entry comes of them.
  static_cast<void>(interpreter.Run(ListingCommand(request.path)));
  const std::optional<dos::Listing>& listed = interpreter.last_listing();
  dos::FileSystem& files = interpreter.files();
  io::InputFile listing(files.disk(), files.HostPath(kListingFile));
  table.position = 0;
  while (!listing.AtEnd() && table.position != FileTable::kCapacity) {
    if (auto entry = ParseListingLine(listing.ReadLine(), request.prefix, request.prefix_column)) {
      entry->host = ListedHostFile(listed, entry->name);
      ++table.position;
      table.Set(table.position, std::move(*entry));
    }
  }
  // Past 50 entries the listing is read only to tell whether more were left.
  const bool more = table.position == FileTable::kCapacity && EntryLeft(listing, request);
  listing.Close();
  files.Delete(kListingFile);
  return more;
}

}  // namespace chooser
