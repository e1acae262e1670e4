// The program used as a command: converts the files a command line names
// without a terminal, by the same conversion run, new-file rules and
// renames as an interactive pass, and says file by file what it did.
#ifndef PLACEFIX_BATCH_COMMANDS_H_
#define PLACEFIX_BATCH_COMMANDS_H_

#include "batch/request.h"
#include "batch/stop_signals.h"
#include "batch/stream.h"
#include "dos/file_system.h"

namespace batch {

// Where a command reads and reports.
struct CommandStreams {
  int input_fd;    // read by the filter
  Stream& output;  // the per-file lines, the filter's text, the diff
  Stream& errors;  // one line for each file that failed
};

// Carries out `request`; returns kStatusDone when every file was done (for
// kDryRun and kDiff: read), kStatusFailed when any failed, and 128 + the
// signal when a stop signal ended it, the file it came in left unchanged.
// A reader that closed `streams.output` ends it with BrokenPipeStatus(),
// before the next file.
int RunCommands(const Request& request, const dos::FileSystem& files, const CommandStreams& streams,
                const StopSignals& stop);

}  // namespace batch

#endif  // PLACEFIX_BATCH_COMMANDS_H_
