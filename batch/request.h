// What the command line asks of the program when it is used as a command:
// the files to convert, how, and what to do with the result.
#ifndef PLACEFIX_BATCH_REQUEST_H_
#define PLACEFIX_BATCH_REQUEST_H_

#include <string>
#include <vector>

#include "conversion/conversion_run.h"

namespace batch {

enum class Action {
  kConvert,  // each file converted and put in place, the original kept as ".old"
  kOutput,   // one file converted into a new file of the given name
  kFilter,   // standard input converted to standard output
  kDryRun,   // nothing written: what would change, file by file
  kDiff,     // nothing written: the changes as a unified diff
  kCheck,    // nothing written: each place that would not fit PAF
};

struct Request {
  Action action = Action::kConvert;
  conversion::RunSettings settings;
  std::vector<std::string> files;  // as given; "-" alone for kFilter
  std::string output;              // the new file's name, for kOutput
};

// The exit statuses of a command: every file done, some file failed, a
// command line that makes no sense. kCheck, as grep and diff: every place
// fits, some place does not, some file could not be read.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusFailed = 1;
inline constexpr int kStatusUsage = 2;
inline constexpr int kStatusFits = 0;
inline constexpr int kStatusMisfits = 1;
inline constexpr int kStatusTrouble = 2;

}  // namespace batch

#endif  // PLACEFIX_BATCH_REQUEST_H_
