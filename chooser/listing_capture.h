// Reads the command interpreter's listing of a directory's "*.GED" files
// into the FileTable.
#ifndef PLACEFIX_CHOOSER_LISTING_CAPTURE_H_
#define PLACEFIX_CHOOSER_LISTING_CAPTURE_H_

#include <optional>
#include <string>
#include <string_view>

#include "chooser/file_table.h"
#include "dos/command_interpreter.h"

namespace chooser {

// The name of the listing file, in the current directory.
inline constexpr char kListingFile[] = "DIRECT.DIR";

// Which directory the chooser lists and which lines of the listing it takes.
struct ListingRequest {
  std::string_view path;    // "" (the current directory) or ending in a separator
  std::string_view prefix;  // a line counts only with this text at prefix_column
  int prefix_column = 1;
};

// The entry a line of the listing gives, or nullopt when the line is
// skipped: it lacks `prefix` at `prefix_column`, begins with a blank, lists
// a file of no bytes or a subdirectory. An empty line counts as one blank.
std::optional<FileEntry> ParseListingLine(std::string line, std::string_view prefix,
                                          int prefix_column);

// The command line that lists the "*.GED" files of `path` ("" or ending in
// a separator) into the listing file.
std::string ListingCommand(std::string_view path);

// Clears `table`, has `interpreter` list the "*.GED" files of the request's
// path into the listing file, reads at most 50 entries that the request's
// prefix lets through from it in order and deletes it. Each entry keeps the
// host file it was listed for. Afterwards table.position holds the number
// of entries. Returns true when the listing held a further entry that the
// table had no room for. Fails with base::Failure when the listing cannot be
// made, written, read or deleted.
bool CaptureListing(dos::CommandInterpreter& interpreter, const ListingRequest& request,
                    FileTable& table);

}  // namespace chooser

#endif  // PLACEFIX_CHOOSER_LISTING_CAPTURE_H_
