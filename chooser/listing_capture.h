// Reads the command interpreter's listing of a directory's "*.GED" files
// into the FileTable.
#ifndef PLACEFIX_CHOOSER_LISTING_CAPTURE_H_
#define PLACEFIX_CHOOSER_LISTING_CAPTURE_H_

#include <optional>
#include <string>
#include <string_view>

#include "chooser/file_table.h"
#include "dos/command_interpreter.h"
#include "dos/file_system.h"

namespace chooser {

// The name of the listing file, in the current directory.
inline constexpr char kListingFile[] = "DIRECT.DIR";

// The entry a line of the listing gives, or nullopt when the line is
// skipped: it lacks `prefix` at `prefix_column`, begins with a blank, lists
// a file of no bytes or a subdirectory. An empty line counts as one blank.
std::optional<FileEntry> ParseListingLine(std::string line, std::string_view prefix,
                                          int prefix_column);

// The command line that lists the "*.GED" files of `path` ("" or ending in
// a separator) into the listing file.
std::string ListingCommand(std::string_view path);

// Clears `table`, has `interpreter` list the "*.GED" files of `path` into
// the listing file, reads at most 50 entries from it in order and deletes
// it. Afterwards table.position holds the number of entries. Fails with
// base::Failure when the listing cannot be made, read or deleted.
void CaptureListing(FileTable& table, std::string_view path, std::string_view prefix,
                    int prefix_column, dos::FileSystem& files,
                    dos::CommandInterpreter& interpreter);

}  // namespace chooser

#endif  // PLACEFIX_CHOOSER_LISTING_CAPTURE_H_
